#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVarLengthArray>
#include <QVariant>

#include <functional>
#include <memory>
#include <span>
#include <vector>

// Error numbers of the table's own failures (AppError); they go to the calling operation.
namespace RecordsetError {
constexpr int BadCriterion = 3001; // a filter, sort or find criterion the table does not support
constexpr int NoCurrentRecord = 3021; // at the end, on a deleted record, or moving first in an empty view
constexpr int NotAllowed = 3219; // a column added after opening, or a use before opening
constexpr int ItemNotFound = 3265; // no column of that name or position
constexpr int ValueRefused = 3421; // a value the column cannot hold; the description says why
} // namespace RecordsetError

// The program's in-memory table. Columns are defined before open(): fixed-length text, variable-length
// text (both at most their size in characters) or single-precision numbers; names match without regard
// to case, and a column can also be addressed by its position from 0. Fixed-length text is kept as given,
// not padded, so an identity or a status read from a file is written back as it was.
//
// The table shows a view: the records the filter lets through, in sort order. The view stays current:
// a record joins it, moves in it or leaves it when update() commits the record (or when the cursor moves,
// which commits a pending edit first). The cursor walks the view; after the current record is deleted or
// leaves the view, moveNext() continues with the record that followed it.
//
// Criteria: a filter is "" or "<column> <> '<text>'" / "<column> = '<text>'"; a find is
// "<column> = '<text>'" or "<column> like '<text>'", both meaning equality without regard to case (like has
// no wildcards), the one comparison of the sort too (sameText); a filter compares exactly. The text runs to
// the criterion's last apostrophe, so it may hold apostrophes itself. A sort is "" (the order records were
// added in) or a list such as "Key ASC, Name ASC"; text sorts without regard to case, ties keep the order of
// addition. Finds use an index per column, so their cost does not grow with the table. A record keeps its
// texts in one string, so a table of many records costs few allocations. A sort that does not change the
// order (the same sort again, or records that are in its order already, as a file saved in it gives them)
// costs no sorting.
// Removing a record, or a record leaving the view, costs O(log n) amortized: start-up's duplicate sweep
// removes records one after another from the middle of a large table.
class Recordset
{
public:
    enum class FieldType { FixedText, Text, Single };

    // Why a text cannot be stored in a column (a message for the user), or empty when it can. Lets a table
    // refuse what its file cannot carry.
    using ValueCheck = std::function<QString(int column, QStringView text)>;

    Recordset();
    ~Recordset();
    Recordset(const Recordset &) = delete;
    Recordset &operator=(const Recordset &) = delete;

    // Adds a column (before open()). size: the maximum length of a text column in characters; ignored
    // for numbers. caption: what the user knows the column as, for the refusal messages; empty: the name.
    void appendField(const QString &name, FieldType type, int size, const QString &caption = QString());
    int fieldCount() const { return int(m_fields.size()); }
    QString fieldName(int column) const;
    QString fieldCaption(int column) const;
    FieldType fieldType(int column) const { return fieldAt(column).type; }
    int fieldSize(int column) const { return fieldAt(column).size; }
    // The position of the column named name (any letter case), or -1.
    int fieldIndex(const QString &name) const;
    void setValueCheck(ValueCheck check) { m_check = std::move(check); }

    // Makes the table usable and empty, allowing additions, changes and deletions.
    void open();
    bool isOpen() const { return m_open; }

    QString filter() const { return m_filter; }
    // Replaces the filter and moves to the first record of the new view (end when it is empty).
    void setFilter(const QString &criterion);
    QString sort() const { return m_sort; }
    // Replaces the sort; the current record stays current.
    void setSort(const QString &sort);
    // The records the filter lets through.
    int recordCount() const { return int(m_view.size()) - m_viewDead; }

    // Fails (NoCurrentRecord) when the view is empty.
    void moveFirst();
    // Fails at the end.
    void moveNext();
    // After the last record, or in an empty view.
    bool eof() const { return m_current < 0 && !m_gap; }
    // Moves to the first record at or after the current one that meets criterion; to the end if none.
    void find(const QString &criterion);
    // Whether a find or the sort takes two texts as equal: without regard to case.
    static bool sameText(QStringView a, QStringView b);

    // The text of resultColumn in the first record of the view whose column equals text (as a find compares);
    // empty with *found false when there is none. The cursor stays where it is.
    QString lookup(const QString &column, const QString &text, const QString &resultColumn,
                   bool *found = nullptr);

    // Appends a record, which becomes current; it joins the view at update().
    void addNew();
    // Commits the current record's changes.
    void update();
    // Removes the current record; moveNext() then goes to the record that followed it.
    void deleteRecord();

    // A value of the current record: text as QString, a number as float; an unset value reads as empty
    // (an empty QString, or an invalid QVariant for a number).
    QVariant value(int column) const;
    QVariant value(const QString &name) const { return value(columnOf(name)); }
    // value(column).toString(), without the detour for text columns.
    QString text(int column) const;
    QString text(const QString &name) const { return text(columnOf(name)); }
    // A text column's value without a copy; valid until the current record or its values change.
    QStringView textView(int column) const;
    // textView of every column at once, in column order; out holds fieldCount() views.
    void textViews(std::span<QStringView> out) const;
    // Sets a value of the current record; a value the column cannot hold is refused (ValueRefused, with
    // the reason of valueProblem). A null QVariant or empty text unsets a number.
    void setValue(int column, const QVariant &value);
    void setValue(const QString &name, const QVariant &value) { setValue(columnOf(name), value); }
    // setValue for a text.
    void setText(int column, QStringView text);
    // Sets the text columns of a record just added (addNew), whose values are all still empty, to texts in
    // column order, in one go; fewer texts leave the other columns empty, and a number column's text is
    // passed over (setText sets it). For a reader whose texts came from the table's own file, which gives
    // each back as it was: the value check (setValueCheck) is not asked. A text longer than its column is
    // refused (ValueRefused) and nothing is set.
    void setLoadedTexts(std::span<const QStringView> texts);
    // A number column can keep a text it cannot take as a number (a file's value beyond the single-precision
    // range, or no number at all): the value reads as unset, and the text is kept so that the file gets it
    // back unchanged. Setting the value drops the text. Fails (NotAllowed) for a text column.
    void keepNumberText(int column, QStringView text);
    // The text a number column keeps, or empty; valid until the current record or its values change.
    QStringView keptNumberText(int column) const;
    // Why value cannot be stored in column (a message naming the column by its caption), or empty when it
    // can.
    QString valueProblem(int column, const QVariant &value) const;
    QString valueProblem(const QString &name, const QVariant &value) const
    {
        return valueProblem(columnOf(name), value);
    }

private:
    struct Field
    {
        QString name;
        QString caption;
        FieldType type;
        int size;
        int numberSlot; // index into Row::numbers, or -1 for text
    };
    struct Row
    {
        QString text; // the text columns' values, one after another
        // Where each column's text ends in text (a number column's text is the one it keeps, normally empty).
        QVarLengthArray<qint32, 32> ends;
        QVarLengthArray<float, 4> numbers; // one per number column; NaN means unset
        QStringList sortValues; // the sort columns' values when the row was last placed
        bool placed = false; // in m_order
        bool inView = false; // in m_view, alive
        bool removed = false;
        bool orderDead = false; // its entry in m_order is a tombstone
        bool viewDead = false; // its entry in m_view is a tombstone
    };
    struct Comparison
    {
        int column = -1;
        bool notEqual = false;
        QString text;
    };
    struct SortKey
    {
        int column;
        bool descending;
        bool operator==(const SortKey &) const = default;
    };
    using Index = QHash<QString, QList<int>>;

    int columnOf(const QString &name) const;
    const Field &fieldAt(int column) const
    {
        if (column < 0 || column >= fieldCount())
            throwNoColumn(column);
        return m_fields[size_t(column)];
    }
    [[noreturn]] static void throwNoColumn(int column);
    QString textProblem(int column, QStringView text) const;
    QString tooLong(int column) const;
    static QStringView textOf(const Row &row, int column)
    {
        const qint32 begin = column > 0 ? row.ends[column - 1] : 0;
        return QStringView(row.text).sliced(begin, row.ends[column] - begin);
    }
    QString numberProblem(int column, const QVariant &value) const;
    void storeText(Row &row, int column, QStringView text);
    void reindex(int column, QStringView old, QStringView text);
    void requireOpen() const
    {
        if (!m_open)
            throwNotOpen();
    }
    void requireCurrent() const
    {
        if (!m_open || m_current < 0)
            throwNoCurrentRecord();
    }
    [[noreturn]] void throwNotOpen() const;
    [[noreturn]] void throwNoCurrentRecord() const;
    Comparison parseComparison(const QString &criterion, bool forFind) const;
    bool passesFilter(const Row &row) const;
    QStringList sortValuesOf(const Row &row) const;
    bool less(int a, int b) const;
    int lowerBound(const std::vector<int> &rows, int id) const;
    void commit();
    void place(int id);
    void rebuildView();
    void moveToFirstOrEnd();
    int currentPosition();
    int nextAlive(int position) const;
    void buryInView(int position);
    void compactOrder();
    void compactView();
    void compactIfMostlyDead();
    Index &indexOf(int column);

    std::vector<Field> m_fields;
    QHash<QString, int> m_fieldByName; // lower-case name -> position
    int m_numberColumns = 0;
    ValueCheck m_check;
    bool m_open = false;

    std::vector<Row> m_rows; // every record ever added, by id; deleted ones stay as removed slots
    // Both lists hold ids in sort order. A record that goes is not erased from the middle (that made a sweep
    // quadratic) but left as a tombstone, ~id, which still sorts by the values the record had; the list is
    // compacted when more than half of it is tombstones.
    std::vector<int> m_order; // ids of all records
    std::vector<int> m_view; // ids of the records the filter lets through
    int m_orderDead = 0; // tombstones in m_order
    int m_viewDead = 0; // tombstones in m_view
    int m_viewHead = 0; // every entry of m_view before this position is a tombstone

    QString m_filter;
    Comparison m_filterComparison;
    QString m_sort;
    std::vector<SortKey> m_sortKeys;

    int m_current = -1; // id of the current record; -1 at the end or on a gap
    int m_pos = 0; // the current record's index in m_view, or the index a move continues at (a tombstone is
                   // passed over)
    bool m_posKnown = true; // false: m_pos is to be looked up for m_current (see currentPosition)
    bool m_gap = false; // the current record was deleted or left the view
    bool m_pending = false; // the current record has changes not yet committed

    std::vector<std::unique_ptr<Index>> m_indexes; // per column, built by the first find on it
};
