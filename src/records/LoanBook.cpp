#include "LoanBook.h"

#include "AppError.h"
#include "CdbFormat.h"
#include "DataFilePair.h"
#include "DataSource1.h"
#include "DataSourcePrefs1.h"
#include "FileHelpers.h"
#include "FileSystem.h"
#include "MakeKey.h"
#include "ProgramValues.h"
#include "Recordset.h"
#include "SyncStatus.h"

#include "AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

using namespace SyncStatus;

namespace {

const QString CrLf = QStringLiteral("\r\n");

QString quoted(const QString &text)
{
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

QString keyCriterion(const char *op, const QString &key)
{
    return QStringLiteral("Key ") + QLatin1String(op) + QLatin1Char(' ') + quoted(key);
}

// Finds from the first record of the view; false (and at the end) when no record meets the criterion.
bool findFirst(Recordset &table, const QString &criterion)
{
    if (table.recordCount() == 0)
        return false;
    table.moveFirst();
    table.find(criterion);
    return !table.eof();
}

// Puts a filter back however the operation in between ends.
class FilterRestorer
{
public:
    explicit FilterRestorer(Recordset &table)
        : m_table(table)
        , m_filter(table.filter())
    {
    }
    ~FilterRestorer()
    {
        try {
            m_table.setFilter(m_filter);
        } catch (...) {
            // The table refuses only criteria it never had.
        }
    }
    FilterRestorer(const FilterRestorer &) = delete;
    FilterRestorer &operator=(const FilterRestorer &) = delete;

private:
    Recordset &m_table;
    QString m_filter;
};

// The columns the edit gives, in column order; STATUS and Key are the save's own.
QList<int> editedColumns(const Recordset &table, const RecordEdit &edit)
{
    QList<int> columns;
    for (int column = 0; column < table.fieldCount(); ++column) {
        const QString name = table.fieldName(column);
        if (name != QLatin1String("STATUS") && name != QLatin1String("Key") && edit.columns.contains(name))
            columns << column;
    }
    return columns;
}

} // namespace

qint64 LoanBook::LargestFile()
{
    static const qint64 largest = [] {
        FieldDefs fieldDefs;
        BuildFieldDefs(fieldDefs);
        // REC_ID and STATUS as the program writes them, then the quoted values: Key, the fields, Other2 and
        // Other3, each as long as its column and every character a doubled quote.
        constexpr qint64 KeySize = 200, OtherSize = 1, IdSize = 10, StatusSize = 6;
        qint64 quoted = KeySize + 2 * OtherSize;
        for (int row = 1; row <= fieldDefs.count(); ++row)
            quoted += fieldDefs.size(row);
        const qint64 values = 3 + fieldDefs.count() + 2;
        // Bare values, the comma after each, quotes and the "," between the quoted ones, CR LF.
        const qint64 line = IdSize + 1 + StatusSize + 1 + 2 * quoted + 2 + 3 * (values - 3) + 2;
        return (qint64(MaxRecords) + 1) * line;
    }();
    return largest;
}

LoanBook::LoanBook(ProgramValues &program)
    : m_program(program)
{
    m_program.LargestFile = LargestFile();
}

LoanBook::~LoanBook() = default;

Recordset &LoanBook::loans()
{
    return m_loans->Records();
}

Recordset &LoanBook::prefs()
{
    return m_prefs->Records();
}

QString LoanBook::loanFile() const
{
    return DataSource1::pathIn(m_program);
}

QString LoanBook::prefsFile() const
{
    return DataSourcePrefs1::pathIn(m_program);
}

QString LoanBook::extrasFile() const
{
    return m_program.DataPath + ScenarioExtras::FileName;
}

void LoanBook::load()
{
    m_loans.reset();
    m_prefs.reset();
    m_replacedBy.clear();

    m_notices.clear();
    // A restore the last run could not finish is finished (or undone) before anything reads the files.
    const QString recovered = DataFilePair::recover(m_program.DataPath);
    m_recoveredRestore = !recovered.isEmpty();
    if (m_recoveredRestore)
        m_notices << recovered;
    keepUnreadable(prefsFile());
    // Each file's stamp is taken before it is read: a change made while it is read shows as a newer file.
    // The loan file is read once, for the check and the table.
    const platform::FileStamp loanStamp = platform::fileStamp(loanFile());
    QByteArray loanBytes;
    const bool loansDamaged = keepUnreadable(loanFile(), &loanBytes);
    DataSourcePrefs1::MarkDuplicatePrefs(prefsFile());
    const platform::FileStamp prefsStamp = platform::fileStamp(prefsFile());
    auto prefs = std::make_unique<DataSourcePrefs1>(m_program);
    prefs->Records().setFilter(ListFilter);
    prefs->Records().setSort(QStringLiteral("PrefsKey ASC"));

    BuildFieldDefs(m_fieldDefs);
    auto loans
        = std::make_unique<DataSource1>(m_program, m_fieldDefs, loanBytes.isNull() ? nullptr : &loanBytes);
    loanBytes = QByteArray();
    loans->Records().setSort(QStringLiteral("Key ASC"));
    loans->Records().setFilter(ListFilter);
    m_prefs = std::move(prefs);
    m_loans = std::move(loans);
    m_loanState = {loanStamp, *m_loans->fileHash()};
    m_prefsState = {prefsStamp, *m_prefs->fileHash()};
    loadExtras();
    // A damaged loan file may have lost scenarios that still have extras: they are kept for them.
    if (!loansDamaged)
        dropExtrasOfGoneScenarios();
}

void LoanBook::dropExtrasOfGoneScenarios()
{
    if (m_extras.isEmpty())
        return;
    Recordset &table = loans();
    QSet<QString> shown;
    if (table.recordCount() > 0) {
        const int keyColumn = table.fieldIndex(QStringLiteral("Key"));
        for (table.moveFirst(); !table.eof(); table.moveNext())
            shown.insert(table.textView(keyColumn).toString().toCaseFolded());
        table.moveFirst();
    }
    for (auto it = m_extras.begin(); it != m_extras.end();) {
        if (shown.contains(it.key().toCaseFolded())) {
            ++it;
        } else {
            it = m_extras.erase(it);
            // Written with the next change of the extras or the data files.
            m_extrasChanged = true;
        }
    }
}

void LoanBook::loadExtras()
{
    m_extras.clear();
    m_extrasOnDisk.clear();
    m_extrasChanged = false;
    const QString path = platform::toLocalPath(extrasFile());
    if (!QFileInfo::exists(path))
        return;
    QString problem;
    QByteArray bytes;
    QString reason;
    // Read only when it is a regular file within the data files' limit: a pipe or a device would hang.
    if (!platform::readRegularFile(path, LargestFile(), &bytes, &reason)) {
        problem = QStringLiteral("The file ") + reason + QLatin1Char('.');
        if (!QFileInfo(path).isFile()) {
            m_notices << QStringLiteral("The extra payments file ") + extrasFile()
                    + QStringLiteral(" could not be read: ") + problem + CrLf + CrLf
                    + QStringLiteral("The scenarios are shown without extra payments.");
            return;
        }
    } else if (ScenarioExtras::fromBytes(bytes, m_extras, &problem)) {
        m_extrasOnDisk = m_extras;
        return;
    }
    // Kept beside itself before a change of the extras rewrites it; the scenarios start without extras.
    const QString copy = keepCopy(extrasFile());
    m_notices << QStringLiteral("The extra payments file ") + extrasFile()
            + QStringLiteral(" could not be read: ") + problem + CrLf + CrLf
            + QStringLiteral("The file was kept as ") + copy
            + QStringLiteral(". The scenarios are shown without extra payments.");
}

ExtraPayments LoanBook::extras(const QString &key) const
{
    return m_extras.value(key);
}

namespace {

// The files on disk are newer than the tables (filesReplaced): true, with why nothing is written in error.
bool refusedAsStale(LoanBook &book, QString *error)
{
    QString why;
    if (!book.filesReplaced(&why))
        return false;
    if (error)
        *error = why + CrLf + CrLf
            + QStringLiteral("Nothing was written, so that they are kept. Restart the program to see them.");
    return true;
}

} // namespace

bool LoanBook::setExtras(const QString &key, const ExtraPayments &extras, QString *error)
{
    if (refusedAsStale(*this, error))
        return false;
    if (extras.isEmpty())
        m_extras.remove(key);
    else
        m_extras.insert(key, extras);
    m_extrasChanged = true;
    return writeExtras(m_extras, error);
}

bool LoanBook::writeExtras(const ScenarioExtras::ByKey &extras, QString *error)
{
    QString reason;
    if (!platform::writeFileAtomically(extrasFile(), ScenarioExtras::toBytes(extras), &reason, nullptr,
                                       platform::FileAccess::OwnerOnly)) {
        if (error)
            *error = QStringLiteral("The extra payments file ") + extrasFile()
                + QStringLiteral(" could not be written: ") + reason;
        return false;
    }
    m_extrasOnDisk = extras;
    if (extras == m_extras)
        m_extrasChanged = false;
    return true;
}

void LoanBook::startSucceeded()
{
    if (!m_recoveredRestore)
        DataFilePair::forgetPrevious(m_program.DataPath);
}

namespace {

// The file's contents as a hash (0 when it cannot be read): a file touched or rewritten with the same
// contents is still the one the tables know.
size_t contentsHash(const QString &path)
{
    QByteArray bytes;
    if (!platform::readRegularFile(platform::toLocalPath(path), LoanBook::LargestFile(), &bytes))
        return 0;
    return CdbFormat::contentsHash(bytes);
}

} // namespace

void LoanBook::noteFilesOnDisk()
{
    // The tables know the contents they last read or wrote; a file is read again only after a failed write.
    const std::optional<size_t> loanHash = m_loans ? m_loans->fileHash() : std::nullopt;
    const std::optional<size_t> prefsHash = m_prefs ? m_prefs->fileHash() : std::nullopt;
    m_loanState = {platform::fileStamp(loanFile()), loanHash ? *loanHash : contentsHash(loanFile())};
    m_prefsState = {platform::fileStamp(prefsFile()), prefsHash ? *prefsHash : contentsHash(prefsFile())};
}

bool LoanBook::replacedByProgram() const
{
    return m_program.RestoreDone || m_program.RetrieveDone;
}

bool LoanBook::filesReplaced(QString *why)
{
    if (m_replacedBy.isEmpty() && isLoaded()) {
        if (m_program.RestoreDone) {
            m_replacedBy = QStringLiteral("The data files were replaced by the restored backup.");
        } else if (m_program.RetrieveDone) {
            m_replacedBy
                = QStringLiteral("The data files were replaced by the data retrieved from the handheld.");
        } else {
            // A file that went away is no newer data: writing it again loses nothing. One that was only
            // touched, or written again as it was, is still the one the tables know.
            for (auto &[path, state] : {std::pair<QString, DiskState &> {loanFile(), m_loanState},
                                        std::pair<QString, DiskState &> {prefsFile(), m_prefsState}}) {
                const platform::FileStamp now = platform::fileStamp(path);
                if (!now.exists || now == state.stamp)
                    continue;
                if (contentsHash(path) == state.hash) {
                    state.stamp = now;
                    continue;
                }
                m_replacedBy = QStringLiteral("The data file ") + path
                    + QStringLiteral(" was changed by another program (a synchronization?) after ")
                    + Product::AppTitle + QStringLiteral(" had read or written it.");
                break;
            }
        }
    }
    if (why)
        *why = m_replacedBy;
    return !m_replacedBy.isEmpty();
}

void LoanBook::followDataFolder(const QString &oldDataPath)
{
    if (!isLoaded() || oldDataPath == m_program.DataPath)
        return;
    // The files the tables were last written to, in the old folder; the move copied them unless the new
    // folder had data files of its own, which the tables know nothing of.
    const auto same = [](const QString &a, const QString &b) {
        QByteArray first, second;
        return platform::readRegularFile(platform::toLocalPath(a), LargestFile(), &first)
            && platform::readRegularFile(platform::toLocalPath(b), LargestFile(), &second) && first == second;
    };
    const QString names[] = {DataSource1::FileName, DataSourcePrefs1::FileName};
    for (const QString &name : names) {
        const QString moved = m_program.DataPath + name;
        if (platform::fileStamp(moved).exists && !same(oldDataPath + name, moved)) {
            m_replacedBy = QStringLiteral("The data folder moved to ") + m_program.DataPath
                + QStringLiteral(", which holds other data files than the ones shown (") + name
                + QStringLiteral(").");
            return;
        }
    }
    noteFilesOnDisk();
    // The extras go with the tables to the new folder at their next writing.
    m_extrasChanged = m_extrasChanged || !m_extras.isEmpty();
}

QString LoanBook::pref(const QString &key, const QString &fallback, bool *found)
{
    bool have = false;
    const QString value = prefs().lookup(QStringLiteral("PrefsKey"), key, QStringLiteral("PrefsStr1"), &have);
    if (found)
        *found = have;
    return have ? value : fallback;
}

void LoanBook::SetPref(const QString &key, const QString &oldValue, const QString &newValue)
{
    m_prefs->SetPref(key, oldValue, newValue);
}

void LoanBook::WritePref(const QString &key, const QString &value)
{
    m_prefs->WritePref(key, value);
}

void LoanBook::removeCurrent(Recordset &table)
{
    if (isAdded(table.text(QStringLiteral("STATUS")))) {
        table.deleteRecord();
    } else {
        table.setValue(QStringLiteral("STATUS"), StatusDeleted);
        table.update();
    }
}

void LoanBook::KillDupes()
{
    Recordset &table = loans();
    table.setFilter(ListFilter);
    table.setSort(QStringLiteral("Key ASC"));
    if (table.recordCount() == 0)
        return;
    QString previous;
    bool first = true;
    for (table.moveFirst(); !table.eof(); table.moveNext()) {
        const QString key = table.text(QStringLiteral("Key"));
        // Only a real key can repeat another: a first record with an empty key is kept. Keys repeat as the
        // sort and every find compare them, without regard to case.
        if (!first && Recordset::sameText(key, previous))
            removeCurrent(table);
        previous = key;
        first = false;
    }
}

bool LoanBook::atRecordLimit()
{
    return loans().recordCount() >= MaxRecords;
}

QString LoanBook::UniqueName(const QString &name, int *hint)
{
    const int nameSize = m_fieldDefs.size(m_fieldDefs.rowOf(QStringLiteral("Name")));
    const QString base = name.left(56);
    QString unique = name;
    Recordset &table = loans();
    // Numbering goes on past 99: a name that is taken would make the next start-up sweep a record away.
    // The base is shortened so that the numbered name still fits the Name column.
    int n = hint ? qMax(2, *hint) : 2;
    if (!findFirst(table, keyCriterion("like", MakeKey(unique))))
        return unique;
    for (;; ++n) {
        const QString number = QStringLiteral(" #") + QString::number(n);
        unique = base.left(qMax(0, int(nameSize - number.size()))) + number;
        if (!findFirst(table, keyCriterion("like", MakeKey(unique))))
            break;
    }
    if (hint)
        *hint = n;
    return unique;
}

SaveOutcome LoanBook::saveRecord(const RecordEdit &edit)
{
    SaveOutcome outcome;
    const QString name = edit.columns.value(QStringLiteral("Name"));
    QString key = edit.savedKey;
    if (name != edit.savedName)
        key = MakeKey(name);

    if (name.isEmpty()) {
        outcome.refusal = QStringLiteral("The Name cannot be blank.") + CrLf + CrLf
            + QStringLiteral("Please enter a Name.");
        return outcome;
    }
    const int nameSize = m_fieldDefs.size(m_fieldDefs.rowOf(QStringLiteral("Name")));
    if (name.size() > nameSize) {
        outcome.refusal = QStringLiteral("The Name cannot be longer than %1 characters.").arg(nameSize) + CrLf
            + CrLf + QStringLiteral("Please enter a shorter Name.");
        return outcome;
    }
    // A value the record or its file cannot hold is refused before the table is touched, so no partly set
    // record can reach the file.
    Recordset &table = loans();
    const QList<int> given = editedColumns(table, edit);
    for (const int column : given) {
        const QString problem = table.valueProblem(column, edit.columns.value(table.fieldName(column)));
        if (!problem.isEmpty()) {
            outcome.refusal = problem;
            return outcome;
        }
    }

    const FilterRestorer restore(table);
    bool adding = edit.adding;
    bool renamed = false;
    QString status = edit.columns.value(QStringLiteral("STATUS"));
    if (name != edit.savedName) {
        if (!adding) {
            // A shown record got a new name: it is saved as a new record, the old one goes.
            if (findFirst(table, keyCriterion("like", edit.savedKey))) {
                removeCurrent(table);
                adding = true;
                renamed = true;
                status = StatusAdded;
            }
        }
        // The key must be unique among all records, deleted ones included.
        const FilterRestorer restoreInner(table);
        table.setFilter(QString());
        if (findFirst(table, keyCriterion("like", key))) {
            int n = 2;
            key = key.left(key.size() - 1) + QString::number(n);
            while (findFirst(table, keyCriterion("like", key))) {
                ++n;
                key = key.left(key.size() - 1) + QString::number(n);
            }
        }
    }

    table.setFilter(QString());
    if (!adding) {
        // The live record with this key; a deleted record that shares it stays as it is.
        bool found = findFirst(table, keyCriterion("like", key));
        while (found && isDeleted(table.text(QStringLiteral("STATUS")))) {
            table.moveNext();
            table.find(keyCriterion("like", key));
            found = !table.eof();
        }
        if (!found)
            adding = true;
    }
    if (adding)
        table.addNew();
    // An added record stays added; any other status, known or not, becomes modified.
    if (!adding && !isAdded(status) && !isDeleted(status))
        status = StatusModified;
    table.setValue(QStringLiteral("STATUS"), status);
    table.setValue(QStringLiteral("Key"), key);
    for (const int column : given)
        table.setValue(column, edit.columns.value(table.fieldName(column)));
    table.update();
    outcome.added = adding;
    outcome.key = key;
    // The extra payments follow a renamed scenario; a new one starts without any (a scenario of this key
    // that a synchronization removed may have left some).
    if (renamed || edit.adding) {
        const ExtraPayments moved = renamed ? m_extras.take(edit.savedKey) : ExtraPayments();
        if (m_extras.remove(key) > 0 || !moved.isEmpty())
            m_extrasChanged = true;
        if (!moved.isEmpty())
            m_extras.insert(key, moved);
    }
    return outcome;
}

bool LoanBook::keepUnreadable(const QString &fileName, QByteArray *contents)
{
    const QString path = platform::toLocalPath(fileName);
    // A file that is not there, no regular file or too long is the loader's to report.
    QByteArray bytes;
    if (!platform::readRegularFile(path, LargestFile(), &bytes))
        return false;
    if (contents)
        *contents = bytes;
    const CdbFormat::FileShape shape = CdbFormat::shapeOf(bytes);
    QString damage;
    if (shape.hasText && !shape.hasHeader)
        damage = QStringLiteral("it has no header line");
    else if (shape.others > shape.records)
        damage = QStringLiteral("%1 of its %2 lines are not records")
                     .arg(QString::number(shape.others), QString::number(shape.others + shape.records));
    if (damage.isEmpty())
        return false;
    const QString copy = keepCopy(fileName);
    m_notices << QStringLiteral("The data file ") + fileName + QStringLiteral(" is damaged: ") + damage
            + QLatin1Char('.') + CrLf + CrLf + QStringLiteral("The file was kept as ") + copy
            + QStringLiteral(" before anything rewrites it. The records that could be read from it (%1) are "
                             "loaded; the lines that are not records are not written back.")
                  .arg(shape.records);
    return true;
}

QString LoanBook::keepCopy(const QString &fileName)
{
    // Beside the file, under a name no earlier copy has.
    QString copy = fileName + QStringLiteral(".unreadable");
    for (int n = 2; QFileInfo::exists(platform::toLocalPath(copy)); ++n)
        copy = fileName + QStringLiteral(".unreadable.") + QString::number(n);
    if (platform::copyFile(fileName, copy, true, platform::FileAccess::OwnerOnly)
        != platform::FileResult::Success)
        throw AppError(ErrorNumber::PathFileAccessError,
                       QStringLiteral("The unreadable file ") + fileName
                           + QStringLiteral(" could not be kept as ") + copy
                           + QStringLiteral(" before it is rewritten"));
    return copy;
}

bool LoanBook::moveTo(const QString &key)
{
    return findFirst(loans(), keyCriterion("=", key));
}

bool LoanBook::deleteByKey(const QString &key)
{
    Recordset &table = loans();
    if (!findFirst(table, keyCriterion("=", key)))
        return false;
    removeCurrent(table);
    if (m_extras.remove(key) > 0)
        m_extrasChanged = true;
    return true;
}

bool LoanBook::SaveDBs(QString *error)
{
    if (refusedAsStale(*this, error))
        return false;
    QString extrasReason;
    if (m_extrasChanged) {
        // Until the loan file is written, the extras file holds the old extras and the new ones together
        // (a renamed scenario's under both keys), so that whichever keys the loan file on disk holds find
        // their extras, should the program be killed or the write fail in between; the start-up drops
        // those of scenarios it does not find.
        ScenarioExtras::ByKey both = m_extrasOnDisk;
        for (auto it = m_extras.cbegin(); it != m_extras.cend(); ++it)
            both.insert(it.key(), it.value());
        if (both != m_extrasOnDisk)
            writeExtras(both, &extrasReason);
    }
    bool saved = m_loans->SaveDBs(*m_prefs, error);
    // Even a half-done save is the program's own writing.
    noteFilesOnDisk();
    // The extras alone once the loan file holds the keys they belong to.
    if (m_extrasChanged && m_loans->fileHash()) {
        extrasReason.clear();
        writeExtras(m_extras, &extrasReason);
    }
    if (!extrasReason.isEmpty()) {
        if (error)
            *error += (error->isEmpty() ? QString() : CrLf) + extrasReason;
        saved = false;
    }
    return saved;
}

void LoanBook::removeEmptyFiles()
{
    RemoveEmptyDataFile(loanFile());
    RemoveEmptyDataFile(prefsFile());
}

void LoanBook::RemoveEmptyDataFile(const QString &path)
{
    if (FileExists(path) && QFileInfo(platform::toLocalPath(path)).size() < 50)
        platform::deleteFile(path);
}
