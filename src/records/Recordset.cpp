/*
 * Keeps an in-memory table of records with text and number columns, a filter, a sort and a cursor.
 * Each record is a row with a permanent id whose texts share one string cut by end offsets.
 * m_order lists the ids in sort order and m_view the ones the filter lets through; both keep
 * deleted or hidden entries as tombstones (~id) until they are compacted. Changes to the current
 * record stay pending until commit() places it anew, and every move, find, sort or filter calls
 * commit() first. Finds and lookups go through per-column hash indexes that are built on first use
 * and cleaned as finds pass deleted ids.
 */
#include "Recordset.h"

#include "AppError.h"

#include <QRegularExpression>
#include <QVarLengthArray>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>

namespace {

// Marks a number as unset: std::isnan tells NaN from every number a column can hold, 0 included.
const float Unset = std::numeric_limits<float>::quiet_NaN();

// The id an entry of the order or the view stands for, alive (id) or a tombstone (~id).
int idOf(int entry)
{
    // Example: the tombstone ~5 is -6, and ~(-6) gives back 5; id 0 becomes -1, so every tombstone
    // is negative.
    return entry < 0 ? ~entry : entry;
}

AppError noCurrentRecord()
{
    return AppError(RecordsetError::NoCurrentRecord, QStringLiteral("There is no current record."));
}

} // namespace

Recordset::Recordset() = default;
Recordset::~Recordset() = default;

void Recordset::appendField(const QString &name, FieldType type, int size, const QString &caption)
{
    // Columns are fixed once the table is open, because every row's ends and number slots are
    // sized by them.
    if (m_open)
        throw AppError(RecordsetError::NotAllowed,
                       QStringLiteral("The column \"%1\" cannot be added to an open table.").arg(name));
    const QString lower = name.toLower();
    // Names are compared in lower case, so "Rate" and "rate" cannot both exist, and fieldIndex()
    // finds either spelling.
    if (name.isEmpty() || m_fieldByName.contains(lower))
        throw AppError(RecordsetError::NotAllowed,
                       QStringLiteral("The column name \"%1\" is empty or taken.").arg(name));
    // A number column's size is not used; a text column needs room for at least one character.
    if (type != FieldType::Single && size <= 0)
        throw AppError(
            RecordsetError::NotAllowed,
            QStringLiteral("The text column \"%1\" needs a size above 0 (got %2).").arg(name).arg(size));
    // Number columns get consecutive slots in each row's numbers array, and text columns get -1.
    // Example: the columns text, Single, text, Single get the slots -1, 0, -1, 1.
    const int slot = type == FieldType::Single ? m_numberColumns++ : -1;
    m_fieldByName.insert(lower, int(m_fields.size()));
    m_fields.push_back(Field {name, caption.isEmpty() ? name : caption, type, size, slot});
}

QString Recordset::fieldName(int column) const
{
    return fieldAt(column).name;
}

QString Recordset::fieldCaption(int column) const
{
    return fieldAt(column).caption;
}

int Recordset::fieldIndex(const QString &name) const
{
    // Returns -1 when no column has this name in any letter case.
    return m_fieldByName.value(name.toLower(), -1);
}

int Recordset::columnOf(const QString &name) const
{
    const int column = fieldIndex(name);
    if (column < 0)
        throw AppError(RecordsetError::ItemNotFound,
                       QStringLiteral("The table has no column named \"%1\".").arg(name));
    return column;
}

void Recordset::open()
{
    if (m_fields.empty())
        throw AppError(RecordsetError::NotAllowed,
                       QStringLiteral("A table without columns cannot be opened."));
    // Opening drops every row and all cursor state but keeps the columns, the filter and the sort
    // keys already set.
    m_rows.clear();
    m_order.clear();
    m_view.clear();
    m_orderDead = 0;
    m_viewDead = 0;
    m_viewHead = 0;
    m_indexes.clear();
    // One empty index slot per column; indexOf() builds an index the first time a find or a lookup
    // needs it.
    m_indexes.resize(m_fields.size());
    m_current = -1;
    m_pos = 0;
    m_posKnown = true;
    m_gap = false;
    m_pending = false;
    m_open = true;
}

void Recordset::throwNotOpen() const
{
    throw AppError(RecordsetError::NotAllowed, QStringLiteral("The table is not open."));
}

void Recordset::throwNoCurrentRecord() const
{
    // A closed table reports that it is not open rather than that it has no current record.
    requireOpen();
    throw noCurrentRecord();
}

// "<column> <op> '<text>'" with op "=", "<>" or "like": the text runs from the first apostrophe after the
// operator to the last one. Read by hand: a find is made for every record saved or imported.
Recordset::Comparison Recordset::parseComparison(const QString &criterion, bool forFind) const
{
    Comparison result;
    QStringView rest = QStringView(criterion).trimmed();
    qsizetype nameLength = 0;
    // The column name is the leading run of letters, digits and underscores. Example: in
    // "Key='abc'" it is "Key", and "='abc'" remains.
    while (nameLength < rest.size() && (rest[nameLength].isLetterOrNumber() || rest[nameLength] == u'_'))
        ++nameLength;
    const QStringView name = rest.first(nameLength);
    // Matched case-insensitively against every column; an empty name matches none, so column stays
    // unset and the criterion is refused below.
    for (size_t column = 0; column < m_fields.size() && nameLength > 0; ++column) {
        if (name.compare(m_fields[column].name, Qt::CaseInsensitive) == 0)
            result.column = int(column);
    }
    rest = rest.sliced(nameLength).trimmed();
    bool like = false;
    bool supported = true;
    if (rest.startsWith(u'=')) {
        rest = rest.sliced(1);
    } else if (rest.startsWith(u"<>")) {
        result.notEqual = true;
        rest = rest.sliced(2);
    } else if (rest.startsWith(u"like", Qt::CaseInsensitive) && rest.size() > 4
               && (rest[4].isSpace() || rest[4] == u'\'')) {
        like = true;
        rest = rest.sliced(4);
    } else {
        supported = false;
    }
    rest = rest.trimmed();
    // After trimming, the text must be quoted at both ends, and everything between the outer
    // apostrophes is taken as it stands: "Name = 'it's'" gives "it's".
    supported = supported && rest.size() >= 2 && rest.front() == u'\'' && rest.back() == u'\'';
    // Only text columns are accepted; a find takes "=" or "like", and a filter takes "=" or "<>".
    supported = supported && result.column >= 0 && m_fields[result.column].type != FieldType::Single
        && (forFind ? !result.notEqual : !like);
    if (!supported)
        throw AppError(RecordsetError::BadCriterion,
                       QStringLiteral("The criterion \"%1\" is not supported.").arg(criterion));
    result.text = rest.sliced(1, rest.size() - 2).toString();
    return result;
}

bool Recordset::passesFilter(const Row &row) const
{
    if (m_filterComparison.column < 0)
        return true;
    // The filter compares the whole text with case, unlike find() and lookup(), which use
    // case-folded indexes.
    const bool equal = textOf(row, m_filterComparison.column) == m_filterComparison.text;
    return m_filterComparison.notEqual ? !equal : equal;
}

QStringList Recordset::sortValuesOf(const Row &row) const
{
    // One text per sort key, stored in the row so that sorting and binary searches compare these
    // and never the row's texts. They also outlive a deleted row's texts for as long as its
    // tombstones need them.
    QStringList values;
    values.reserve(qsizetype(m_sortKeys.size()));
    for (const SortKey &key : m_sortKeys)
        values.append(textOf(row, key.column).toString());
    return values;
}

bool Recordset::sameText(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool Recordset::less(int a, int b) const
{
    const QStringList &va = m_rows[a].sortValues;
    const QStringList &vb = m_rows[b].sortValues;
    // Keys are compared case-insensitively one after another, and the first difference decides,
    // reversed for a descending key.
    for (size_t i = 0; i < m_sortKeys.size(); ++i) {
        const int c = QString::compare(va.at(qsizetype(i)), vb.at(qsizetype(i)), Qt::CaseInsensitive);
        if (c != 0)
            return m_sortKeys[i].descending ? c > 0 : c < 0;
    }
    // Equal values fall back to the id, so no two rows compare equal and lowerBound() finds an
    // id's exact entry.
    return a < b;
}

// The position of id in rows (alive or a tombstone), or where it would go.
int Recordset::lowerBound(const std::vector<int> &rows, int id) const
{
    // Tombstones stay in order because their rows keep their sort values until compaction, so one
    // binary search serves both lists.
    const auto it = std::lower_bound(rows.begin(), rows.end(), id,
                                     [this](int entry, int b) { return less(idOf(entry), b); });
    return int(it - rows.begin());
}

void Recordset::setFilter(const QString &criterion)
{
    requireOpen();
    commit();
    Comparison comparison;
    // A blank criterion leaves the default comparison, which lets every record through. Parsing
    // comes before any assignment, so a refused criterion keeps the old filter.
    if (!criterion.trimmed().isEmpty())
        comparison = parseComparison(criterion, false);
    m_filter = criterion;
    m_filterComparison = comparison;
    // Once the view is rebuilt, the cursor goes to its first record, or to the end when no record
    // passes.
    rebuildView();
    moveToFirstOrEnd();
}

void Recordset::setSort(const QString &sort)
{
    requireOpen();
    commit();
    // Each comma-separated part is a column name with an optional ASC or DESC; "Name, Key DESC"
    // gives two keys.
    static const QRegularExpression item(QStringLiteral("^\\s*(\\w+)(?:\\s+(ASC|DESC))?\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    std::vector<SortKey> keys;
    if (!sort.trimmed().isEmpty()) {
        for (const QString &part : sort.split(QLatin1Char(','))) {
            const QRegularExpressionMatch match = item.match(part);
            const int column = match.hasMatch() ? fieldIndex(match.captured(1)) : -1;
            // Unknown and number columns are refused before m_sort or the keys change, so a
            // refused sort keeps the old one.
            if (column < 0 || m_fields[column].type == FieldType::Single)
                throw AppError(RecordsetError::BadCriterion,
                               QStringLiteral("The sort \"%1\" is not supported.").arg(sort));
            keys.push_back(
                SortKey {column, match.captured(2).compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0});
        }
    }
    m_sort = sort;
    // The order is kept current as records change: the same sort again has nothing to do.
    if (keys == m_sortKeys) {
        if (m_current < 0)
            moveToFirstOrEnd();
        return;
    }
    const int current = m_current;
    m_sortKeys = std::move(keys);
    // A removed record has no values left to sort by.
    compactOrder();
    // Sort values are recomputed for every alive row of the order; commit() above has already
    // placed any pending record.
    for (const int id : m_order)
        m_rows[id].sortValues = sortValuesOf(m_rows[id]);
    // Records read from a file come in the order it was saved in, usually this one: checked in one pass.
    const auto byValues = [this](int a, int b) { return less(a, b); };
    if (!std::is_sorted(m_order.begin(), m_order.end(), byValues))
        std::sort(m_order.begin(), m_order.end(), byValues);
    rebuildView();
    if (current >= 0) {
        m_pos = lowerBound(m_view, current);
        m_posKnown = true;
        m_current = current;
        m_gap = false;
    } else {
        moveToFirstOrEnd();
    }
}

void Recordset::rebuildView()
{
    compactOrder();
    // The view's tombstones go: their rows lose the view flag. A deleted row also loses its sort
    // values, which no list refers to once compactOrder() has run.
    for (const int entry : m_view) {
        if (entry < 0) {
            Row &row = m_rows[~entry];
            row.viewDead = false;
            if (row.removed)
                row.sortValues = QStringList();
        }
    }
    m_view.clear();
    m_view.reserve(m_order.size());
    m_viewDead = 0;
    m_viewHead = 0;
    for (const int id : m_order) {
        Row &row = m_rows[id];
        // Every row of the order gets its inView flag anew, so a record the old filter hid can
        // come back.
        row.inView = passesFilter(row);
        if (row.inView)
            m_view.push_back(id);
    }
}

// The first position at or after position that holds a record of the view, or the end.
int Recordset::nextAlive(int position) const
{
    const int size = int(m_view.size());
    while (position < size && m_view[position] < 0)
        ++position;
    return position;
}

// Makes the entry at position (alive) a tombstone.
void Recordset::buryInView(int position)
{
    const int id = m_view[position];
    m_view[position] = ~id;
    m_rows[id].viewDead = true;
    ++m_viewDead;
    // The head is kept on the first alive entry, so moveToFirstOrEnd() and the fast path of find()
    // need not scan buried entries again.
    if (position == m_viewHead)
        m_viewHead = nextAlive(position);
}

// Drops the tombstones of m_order; a removed record then needs its sort values no more.
void Recordset::compactOrder()
{
    if (m_orderDead == 0)
        return;
    // Sort values of a row still buried in the view are kept, because lowerBound() on the view
    // compares them.
    std::erase_if(m_order, [this](int entry) {
        if (entry >= 0)
            return false;
        Row &row = m_rows[~entry];
        row.orderDead = false;
        if (!row.viewDead)
            row.sortValues = QStringList();
        return true;
    });
    m_orderDead = 0;
}

// Drops the tombstones of m_view; a known cursor position keeps pointing at the same record (or, in a gap,
// at the record that follows it).
void Recordset::compactView()
{
    if (m_viewDead == 0)
        return;
    const size_t size = m_view.size();
    // An unknown position (left by the fast find) is not mapped; it is computed later from
    // m_current.
    const size_t oldPos = m_posKnown ? size_t(std::max(m_pos, 0)) : size;
    size_t newPos = 0;
    size_t kept = 0;
    for (size_t i = 0; i < size; ++i) {
        // A tombstone at the old position maps to the next alive entry. Example: the view [5, ~7,
        // ~9, 3] at position 2 becomes [5, 3] at position 1, on record 3.
        if (i == oldPos)
            newPos = kept;
        const int entry = m_view[i];
        if (entry >= 0) {
            m_view[kept++] = entry;
            continue;
        }
        Row &row = m_rows[~entry];
        row.viewDead = false;
        // A removed row keeps its sort values only while m_order still holds its tombstone.
        if (row.removed && !row.orderDead)
            row.sortValues = QStringList();
    }
    if (m_posKnown)
        m_pos = int(oldPos < size ? newPos : kept);
    m_view.resize(kept);
    m_viewDead = 0;
    m_viewHead = 0;
}

// Compacting a list once more than half of it is tombstones keeps each removal O(1) amortized.
void Recordset::compactIfMostlyDead()
{
    // Example: a view of 10 entries is compacted when its sixth tombstone appears, since 12 > 10.
    if (2 * size_t(m_viewDead) > m_view.size())
        compactView();
    if (2 * size_t(m_orderDead) > m_order.size())
        compactOrder();
}

void Recordset::moveToFirstOrEnd()
{
    m_gap = false;
    // Skips tombstones at the head; at the end of the view m_current becomes -1.
    m_viewHead = nextAlive(m_viewHead);
    m_pos = m_viewHead;
    m_posKnown = true;
    m_current = m_pos < int(m_view.size()) ? m_view[m_pos] : -1;
}

void Recordset::moveFirst()
{
    requireOpen();
    commit();
    // When recordCount() is 0 this throws rather than leaving the cursor at the end.
    if (recordCount() == 0)
        throw noCurrentRecord();
    moveToFirstOrEnd();
}

void Recordset::moveNext()
{
    requireOpen();
    commit();
    // After a record left the view, m_pos already names the entry that followed it, so it is not
    // advanced again.
    if (m_gap) {
        m_gap = false;
    } else {
        if (m_current < 0)
            throw noCurrentRecord();
        // Example: from position 3 the search starts at 4 and skips tombstones; past the last
        // record m_current becomes -1.
        m_pos = currentPosition() + 1;
    }
    m_pos = nextAlive(m_pos);
    m_current = m_pos < int(m_view.size()) ? m_view[m_pos] : -1;
    m_posKnown = true;
}

int Recordset::currentPosition()
{
    if (!m_posKnown) {
        // The position is looked up only when it is asked for, after find() took its fast path.
        m_pos = lowerBound(m_view, m_current);
        m_posKnown = true;
    }
    return m_pos;
}

Recordset::Index &Recordset::indexOf(int column)
{
    std::unique_ptr<Index> &index = m_indexes[column];
    if (!index) {
        index = std::make_unique<Index>();
        // Built once over every row not deleted, visible or not, under its case-folded text.
        // addNew(), setText(), setLoadedTexts() and reindex() then keep it current, and find()
        // drops the ids of deleted rows.
        index->reserve(qsizetype(m_order.size()));
        for (int id = 0; id < int(m_rows.size()); ++id) {
            if (!m_rows[id].removed)
                (*index)[textOf(m_rows[id], column).toString().toCaseFolded()].append(id);
        }
    }
    return *index;
}

void Recordset::find(const QString &criterion)
{
    requireOpen();
    commit();
    // The criterion is checked even at eof(), where nothing moves.
    const Comparison comparison = parseComparison(criterion, true);
    if (eof())
        return;
    // The search starts at the current record itself or, in a gap, at the record that followed the
    // one that left.
    const int start = m_gap ? m_pos : currentPosition();
    Index &index = indexOf(comparison.column);
    // Looked up case-folded, so the whole text must match, without regard to case, for "=" and
    // "like" alike.
    const auto it = index.find(comparison.text.toCaseFolded());
    QVarLengthArray<int, 4> visible;
    if (it != index.end()) {
        // A deleted record leaves its id behind in the index (so a delete costs O(1)): dropped here.
        QList<int> &ids = it.value();
        qsizetype kept = 0;
        for (const int id : std::as_const(ids)) {
            if (m_rows[id].removed)
                continue;
            ids[kept++] = id;
            if (m_rows[id].inView)
                visible.append(id);
        }
        // The ids are compacted in place, and a text left with none is erased from the index.
        ids.resize(kept);
        if (ids.isEmpty())
            index.erase(it);
    }
    m_gap = false;
    if (start == m_viewHead && visible.size() == 1) {
        // The usual find, from the first record for a unique key: its position is looked up only if a move
        // needs it.
        m_current = visible.front();
        m_posKnown = false;
        return;
    }
    // Otherwise the nearest visible match at or after start wins, and no match leaves the cursor
    // at the end. Example: with matches at positions 2 and 7 and start 4, the cursor goes to 7.
    int best = int(m_view.size());
    for (const int id : visible) {
        const int pos = lowerBound(m_view, id);
        if (pos >= start && pos < best)
            best = pos;
    }
    m_pos = best;
    m_posKnown = true;
    m_current = best < int(m_view.size()) ? m_view[best] : -1;
}

QString Recordset::lookup(const QString &column, const QString &text, const QString &resultColumn,
                          bool *found)
{
    requireOpen();
    commit();
    const int result = columnOf(resultColumn);
    const Index &index = indexOf(columnOf(column));
    // The cursor stays where it is. Among the visible matches, the first in sort order gives the
    // result; with none the result is empty and *found is false.
    const auto it = index.constFind(text.toCaseFolded());
    int best = -1;
    if (it != index.constEnd()) {
        for (const int id : it.value()) {
            // Deleted ids still in the index fail inView, which deleteRecord() clears.
            if (m_rows[id].inView && (best < 0 || less(id, best)))
                best = id;
        }
    }
    if (found)
        *found = best >= 0;
    return best >= 0 ? textOf(m_rows[best], result).toString() : QString();
}

void Recordset::addNew()
{
    requireOpen();
    commit();
    Row row;
    // Every text column starts empty (all ends 0) and every number unset.
    row.ends.resize(qsizetype(m_fields.size()));
    std::fill(row.ends.begin(), row.ends.end(), 0);
    row.numbers.resize(m_numberColumns);
    std::fill(row.numbers.begin(), row.numbers.end(), Unset);
    const int id = int(m_rows.size());
    m_rows.push_back(std::move(row));
    // Each index already built files the new id under the empty text, which matches its empty
    // values; setText() moves it from there.
    for (auto &index : m_indexes) {
        if (index)
            (*index)[QString()].append(id);
    }
    // The record is current but stays outside the order and the view until commit() places it.
    m_current = id;
    m_gap = false;
    m_pending = true;
}

void Recordset::update()
{
    requireCurrent();
    commit();
}

void Recordset::commit()
{
    // When a pending record was deleted before commit (m_current -1), nothing is placed; the
    // pending flag is dropped either way.
    if (m_pending && m_current >= 0)
        place(m_current);
    m_pending = false;
}

// Puts row id where its values and the filter say, and keeps the cursor on it (or on the gap it leaves).
void Recordset::place(int id)
{
    Row &row = m_rows[id];
    QStringList sortValues = sortValuesOf(row);
    const bool visible = passesFilter(row);
    // Unchanged sort values leave the record's place in the order as it is.
    const bool samePlace = row.placed && sortValues == row.sortValues;
    if (samePlace && visible == row.inView)
        return;
    if (samePlace) {
        // Only its visibility changed (a record marked deleted, say): its place in the order stays, and in
        // the view its entry is buried or brought back without moving any other.
        m_pos = lowerBound(m_view, id);
        m_posKnown = true;
        row.inView = visible;
        if (visible) {
            if (row.viewDead) {
                m_view[m_pos] = id;
                row.viewDead = false;
                --m_viewDead;
                m_viewHead = std::min(m_viewHead, m_pos);
            } else {
                m_view.insert(m_view.begin() + m_pos, id);
                m_viewHead = std::min(m_viewHead, m_pos);
            }
            return;
        }
        buryInView(m_pos);
        // It left the view: a following moveNext() continues with the record after it.
        m_current = -1;
        m_gap = true;
        compactIfMostlyDead();
        return;
    }
    if (row.placed) {
        // The old entries are found with the row's old sort values, which are replaced only below;
        // assigning the new ones first would make lowerBound() miss the entry.
        m_order.erase(m_order.begin() + lowerBound(m_order, id));
        if (row.inView || row.viewDead) {
            const int at = lowerBound(m_view, id);
            // The row may be in the view as a tombstone left when it was hidden; erasing an entry
            // that lies before the head moves the head back one.
            if (m_view[at] < 0) {
                --m_viewDead;
                if (at < m_viewHead)
                    --m_viewHead;
            }
            m_view.erase(m_view.begin() + at);
            row.viewDead = false;
        }
    }
    row.sortValues = std::move(sortValues);
    row.placed = true;
    row.inView = visible;
    // Records read from a file arrive in order: appending needs no search.
    const bool last = m_order.empty() || less(idOf(m_order.back()), id);
    m_order.insert(last ? m_order.end() : m_order.begin() + lowerBound(m_order, id), id);
    // The position is computed for a hidden record too, so that the gap names the record that
    // would follow it.
    m_pos = m_view.empty() || less(idOf(m_view.back()), id) ? int(m_view.size()) : lowerBound(m_view, id);
    m_posKnown = true;
    if (visible) {
        m_view.insert(m_view.begin() + m_pos, id);
        m_viewHead = std::min(m_viewHead, m_pos);
    } else {
        // It left the view: a following moveNext() continues with the record after it.
        m_current = -1;
        m_gap = true;
    }
}

void Recordset::deleteRecord()
{
    // Nothing is committed here: a new record not yet placed is simply dropped along with its
    // pending state.
    requireCurrent();
    const int id = m_current;
    Row &row = m_rows[id];
    // The record's entries become tombstones, which keep its sort values until they are compacted away; the
    // indexes drop its id when a find passes it.
    if (row.placed) {
        const int at = lowerBound(m_order, id);
        m_order[at] = ~id;
        row.orderDead = true;
        ++m_orderDead;
        if (row.inView) {
            m_pos = lowerBound(m_view, id);
            m_posKnown = true;
            buryInView(m_pos);
        }
    }
    // The row stays in m_rows so that every id stays valid; only its contents go.
    row.text = QString();
    row.ends.clear();
    row.numbers.clear();
    row.inView = false;
    row.removed = true;
    if (!row.orderDead && !row.viewDead)
        row.sortValues = QStringList();
    m_pending = false;
    m_current = -1;
    m_gap = true;
    // In a gap the position may equal the view's size, which is the end, but never more.
    m_pos = std::min(m_pos, int(m_view.size()));
    m_posKnown = true;
    compactIfMostlyDead();
}

void Recordset::throwNoColumn(int column)
{
    throw AppError(RecordsetError::ItemNotFound, QStringLiteral("The table has no column %1.").arg(column));
}

QVariant Recordset::value(int column) const
{
    requireCurrent();
    const Field &field = fieldAt(column);
    const Row &row = m_rows[m_current];
    if (field.type != FieldType::Single)
        return textOf(row, column).toString();
    // A NaN slot reads as a null QVariant.
    const float number = row.numbers[field.numberSlot];
    return std::isnan(number) ? QVariant() : QVariant(number);
}

QString Recordset::text(int column) const
{
    requireCurrent();
    // An unset number reads as empty text.
    return fieldAt(column).type == FieldType::Single ? value(column).toString()
                                                     : textOf(m_rows[m_current], column).toString();
}

void Recordset::keepNumberText(int column, QStringView text)
{
    requireCurrent();
    if (fieldAt(column).type != FieldType::Single)
        throw AppError(RecordsetError::NotAllowed,
                       QStringLiteral("The column \"%1\" is no number column.").arg(fieldName(column)));
    Row &row = m_rows[m_current];
    // The number becomes unset, and keptNumberText() reads back the text now kept in its slot.
    row.numbers[m_fields[column].numberSlot] = Unset;
    storeText(row, column, text);
}

QStringView Recordset::keptNumberText(int column) const
{
    requireCurrent();
    return fieldAt(column).type == FieldType::Single ? textOf(m_rows[m_current], column) : QStringView();
}

QStringView Recordset::textView(int column) const
{
    requireCurrent();
    return fieldAt(column).type == FieldType::Single ? QStringView() : textOf(m_rows[m_current], column);
}

void Recordset::textViews(std::span<QStringView> out) const
{
    requireCurrent();
    // out must hold one view per column; a wrong size throws as for a missing column.
    if (out.size() != m_fields.size())
        throwNoColumn(int(out.size()));
    const Row &row = m_rows[m_current];
    const QStringView text(row.text);
    qint32 begin = 0;
    for (size_t column = 0; column < out.size(); ++column) {
        // Column i runs from the previous column's end to its own. Example: ends [3, 3, 8] over
        // "abcdefgh" give "abc", "" and "defgh". Number columns get empty views even when they
        // keep text.
        const qint32 end = row.ends[qsizetype(column)];
        out[column]
            = m_fields[column].type == FieldType::Single ? QStringView() : text.sliced(begin, end - begin);
        begin = end;
    }
}

QString Recordset::tooLong(int column) const
{
    const Field &field = m_fields[column];
    return QStringLiteral("The %1 cannot be saved because it is longer than %2 characters.")
        .arg(field.caption)
        .arg(field.size);
}

QString Recordset::textProblem(int column, QStringView text) const
{
    if (text.size() > m_fields[column].size)
        return tooLong(column);
    // After the length check, m_check, when set, applies the table's own rule.
    return m_check ? m_check(column, text) : QString();
}

// A number column takes nothing (unset), empty text (unset) or a finite number within the float range.
QString Recordset::numberProblem(int column, const QVariant &value) const
{
    // Null or blank text means unset and is accepted.
    if (value.isNull() || (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty()))
        return QString();
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok)
        return QStringLiteral("The %1 cannot be saved because it is not a number.")
            .arg(m_fields[column].caption);
    // Example: "1e39" converts, but it exceeds FLT_MAX (about 3.4e38) and is refused.
    if (!std::isfinite(number) || std::fabs(number) > double(FLT_MAX))
        return QStringLiteral("The %1 cannot be saved because it is not a number it can hold.")
            .arg(m_fields[column].caption);
    return QString();
}

// Checks a value without storing it, by the same rules setValue() and setText() apply.
QString Recordset::valueProblem(int column, const QVariant &value) const
{
    return fieldAt(column).type == FieldType::Single ? numberProblem(column, value)
                                                     : textProblem(column, value.toString());
}

void Recordset::setValue(int column, const QVariant &value)
{
    requireCurrent();
    const Field &field = fieldAt(column);
    Row &row = m_rows[m_current];
    if (field.type == FieldType::Single) {
        const QString problem = numberProblem(column, value);
        if (!problem.isEmpty())
            throw AppError(RecordsetError::ValueRefused, problem);
        // A number alone leaves m_pending as it is: neither the sort nor the filter takes a number
        // column, so the record's place cannot change.
        const bool unset = value.isNull() || value.toString().trimmed().isEmpty();
        row.numbers[field.numberSlot] = unset ? Unset : float(value.toDouble());
        // Setting a number clears any text kept in its slot.
        if (!textOf(row, column).isEmpty())
            storeText(row, column, QStringView());
        return;
    }
    setText(column, value.toString());
}

void Recordset::setText(int column, QStringView text)
{
    requireCurrent();
    if (fieldAt(column).type == FieldType::Single) {
        // A number column takes the text as a value, which setValue() converts and checks.
        setValue(column, text.toString());
        return;
    }
    const QString problem = textProblem(column, text);
    if (!problem.isEmpty())
        throw AppError(RecordsetError::ValueRefused, problem);
    Row &row = m_rows[m_current];
    const QStringView old = textOf(row, column);
    // An unchanged text leaves the index, the record and m_pending untouched.
    if (old == text)
        return;
    // Reindexing comes first because old points into the record's text, which storeText()
    // rewrites.
    reindex(column, old, text);
    storeText(row, column, text);
}

void Recordset::setLoadedTexts(std::span<const QStringView> texts)
{
    requireCurrent();
    Row &row = m_rows[m_current];
    // Only a record whose text is still empty may take a line; any nonempty text means it was
    // already filled.
    if (!row.text.isEmpty())
        throw AppError(RecordsetError::NotAllowed,
                       QStringLiteral("Only a record just added takes the texts of a line of its file."));
    // Texts beyond the columns are ignored, and the texts of number columns are skipped.
    const qsizetype count = qsizetype(std::min(texts.size(), m_fields.size()));
    qsizetype total = 0;
    // Every length is checked before anything is written, so a refused line leaves the record as
    // addNew() made it.
    for (qsizetype column = 0; column < count; ++column) {
        const Field &field = m_fields[size_t(column)];
        if (field.type == FieldType::Single)
            continue;
        if (texts[size_t(column)].size() > field.size)
            throw AppError(RecordsetError::ValueRefused, tooLong(int(column)));
        total += texts[size_t(column)].size();
    }
    // All-empty texts leave the record as it is.
    if (total == 0)
        return;
    // One string of the record's exact size, filled in column order.
    row.text = QString(total, Qt::Uninitialized);
    QChar *out = row.text.data();
    qint32 end = 0;
    for (qsizetype column = 0; column < row.ends.size(); ++column) {
        if (column < count && m_fields[size_t(column)].type != FieldType::Single) {
            const QStringView text = texts[size_t(column)];
            std::copy(text.begin(), text.end(), out + end);
            end += qint32(text.size());
            // addNew() filed the record under the empty text in every built index, so only a
            // nonempty text needs moving.
            if (!text.isEmpty() && m_indexes[size_t(column)])
                reindex(int(column), QStringView(), text);
        }
        // Number columns and columns past count repeat the previous end, which makes their text
        // empty.
        row.ends[column] = end;
    }
    m_pending = true;
}

// Moves the current record from old to text in column's index, when the column has one.
void Recordset::reindex(int column, QStringView old, QStringView text)
{
    if (!m_indexes[column])
        return;
    Index &index = *m_indexes[column];
    const auto it = index.find(old.toString().toCaseFolded());
    if (it != index.end()) {
        // The id was most likely appended last (a record just added has every value empty).
        const qsizetype at = it.value().lastIndexOf(m_current);
        if (at >= 0)
            it.value().remove(at);
        if (it.value().isEmpty())
            index.erase(it);
    }
    // Uses m_current, so only the current record's id moves.
    index[text.toString().toCaseFolded()].append(m_current);
}

// Puts text in the record as column's value (a number column's slot holds the text it keeps).
void Recordset::storeText(Row &row, int column, QStringView text)
{
    // A text that points into the record itself is copied before the record changes.
    QString copy;
    // std::less gives a total order over pointers, so comparing a pointer into another string with
    // row.text is defined.
    const std::less<const QChar *> before;
    if (!before(text.data(), row.text.constData())
        && before(text.data(), row.text.constData() + row.text.size())) {
        copy = text.toString();
        text = copy;
    }
    const qint32 begin = column > 0 ? row.ends[column - 1] : 0;
    const qint32 end = row.ends[column];
    // An end equal to the text's size means this column and every later one lie at the tail of the
    // string.
    if (end == row.text.size()) {
        // Values set in column order (as a record is read) are appended; room grows ahead of them.
        const qsizetype needed = begin + text.size();
        // A loan record takes about 300 characters: most are stored without growing again.
        if (row.text.capacity() < needed)
            row.text.reserve(std::max<qsizetype>(needed, std::max<qsizetype>(2 * row.text.capacity(), 384)));
        row.text.truncate(begin);
        row.text.append(text);
    } else {
        row.text.replace(begin, end - begin, text.data(), text.size());
    }
    // Example: with ends [3, 8, 8], setting column 1 to "ab" finds begin 3 and end 8, the text's
    // size, so the text is cut to 3 and "ab" appended; delta -3 gives ends [3, 5, 5].
    const qint32 delta = qint32(text.size()) - (end - begin);
    for (qsizetype later = column; later < row.ends.size(); ++later)
        row.ends[later] += delta;
    // Any stored text marks the record to be placed again by the next commit().
    m_pending = true;
}
