#include "LoanImport.h"

#include "FieldDefs.h"
#include "ImportLines.h"
#include "LoanBook.h"
#include "MakeKey.h"
#include "Recordset.h"
#include "SyncStatus.h"

LoanImport::LoanImport(LoanBook &book, const QStringList &fields, QChar DL)
    : m_book(book)
    , m_fieldCount(book.fieldDefs().count())
    , m_valueCount(int(fields.size()))
    , m_DL(DL)
{
    const FieldDefs &defs = book.fieldDefs();
    for (int i = 0; i < m_valueCount; ++i) {
        for (int row = 1; row <= m_fieldCount; ++row) {
            if (defs.caption(row) == fields.at(i))
                m_mappings.append(Mapping {i, row, defs.size(row)});
        }
    }
    Recordset &table = book.loans();
    for (int row = 1; row <= m_fieldCount; ++row) {
        const int column = table.fieldIndex(defs.name(row));
        if (column < 0)
            throw AppError(
                RecordsetError::ItemNotFound,
                QStringLiteral("Item cannot be found: the loan table has no column %1").arg(defs.name(row)));
        m_columns << column;
    }
    m_idColumn = table.fieldIndex(QStringLiteral("REC_ID"));
    m_statusColumn = table.fieldIndex(QStringLiteral("STATUS"));
    m_keyColumn = table.fieldIndex(QStringLiteral("Key"));
    ImportBuffer.resize(m_fieldCount);
}

namespace {

// The loan table in the order records are added while the import adds them, and in its own sort again
// afterwards, however the import ends: placing each new record in sort order as it comes costs more with
// every record the table holds, one sort at the end does not.
class SortDeferred
{
public:
    explicit SortDeferred(Recordset &table)
        : m_table(table)
        , m_sort(table.sort())
    {
        if (!m_sort.isEmpty())
            m_table.setSort(QString());
    }
    ~SortDeferred()
    {
        try {
            if (!m_sort.isEmpty())
                m_table.setSort(m_sort);
        } catch (...) {
            // The table refuses only sorts it never had.
        }
    }
    SortDeferred(const SortDeferred &) = delete;
    SortDeferred &operator=(const SortDeferred &) = delete;

private:
    Recordset &m_table;
    QString m_sort;
};

} // namespace

LoanImport::Outcome LoanImport::run(ImportFile &file, bool headerRow, const Events &events)
{
    Outcome outcome;
    const SortDeferred deferred(m_book.loans());
    const auto readLine = [&]() {
        try {
            return ReadImportLine(file, m_values, m_valueCount, m_DL);
        } catch (const AppError &error) {
            // The rest of the file cannot be told apart into lines: it stays out.
            outcome.stoppedAtLine = file.lineNumber();
            outcome.stopReason = error.description();
            return false;
        }
    };
    if (headerRow)
        readLine();
    while (!outcome.stoppedAtLine && !file.atEnd()) {
        if (!readLine())
            continue;
        if (m_book.atRecordLimit()) {
            // This line and every further one that holds something stay out.
            outcome.stoppedAtLimit = true;
            outcome.linesLeft = 1;
            while (!file.atEnd()) {
                if (!isBlankImportLine(file.nextLine()))
                    ++outcome.linesLeft;
            }
            break;
        }
        StartAdd();
        if (events.started)
            events.started(m_counter);
        // A caption chosen twice: the later value wins.
        for (const Mapping &mapping : std::as_const(m_mappings))
            ImportBuffer[mapping.row - 1] = m_values.at(mapping.value).left(mapping.size);
        try {
            // As the editor refuses to save a record without a name, rather than number an empty one.
            if (ImportBuffer.at(0).isEmpty())
                throw AppError(RecordsetError::ValueRefused,
                               QStringLiteral("Line %1 was not imported: The Name cannot be blank.")
                                   .arg(file.lineNumber()));
            // Names repeat in a file: each name's numbering goes on where it stopped, so that a name given
            // a thousand times does not try every earlier number again. Nothing leaves the table meanwhile.
            int &hint = m_numbering[ImportBuffer.at(0)];
            ImportBuffer[0] = m_book.UniqueName(ImportBuffer.at(0), &hint);
            EndAdd(file.lineNumber());
            ++m_added;
            ++outcome.added;
        } catch (...) {
            ++outcome.failed;
            if (events.failed)
                events.failed(file.lineNumber(), AppError::current());
        }
        if (events.afterRecord)
            events.afterRecord();
        if (events.cancelled && events.cancelled()) {
            outcome.cancelled = true;
            break;
        }
    }
    return outcome;
}

void LoanImport::StartAdd()
{
    ++m_counter;
    m_recordId = SyncStatus::NewRecordId;
    m_status = SyncStatus::StatusAdded;
    m_key.clear();
    for (QString &value : ImportBuffer)
        value.clear();
}

void LoanImport::EndAdd(int lineNumber)
{
    m_key = MakeKey(ImportBuffer.at(0));
    Recordset &table = m_book.loans();
    // Checked before the record is started, so that no half-filled record reaches the table.
    // The fields first, so that the message names the field the person gave; the key last.
    for (int row = 1; row <= m_fieldCount + 1; ++row) {
        const QString problem = row > m_fieldCount
            ? table.valueProblem(m_keyColumn, m_key)
            : table.valueProblem(m_columns.at(row - 1), ImportBuffer.at(row - 1));
        if (!problem.isEmpty())
            throw AppError(RecordsetError::ValueRefused,
                           QStringLiteral("Line %1 was not imported: %2").arg(lineNumber).arg(problem));
    }
    table.addNew();
    table.setText(m_idColumn, m_recordId);
    table.setText(m_statusColumn, m_status);
    table.setText(m_keyColumn, m_key);
    for (int row = 1; row <= m_fieldCount; ++row)
        table.setText(m_columns.at(row - 1), ImportBuffer.at(row - 1));
    table.update();
}
