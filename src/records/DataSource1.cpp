/*
 * Builds the loan table's columns, loads the loan file into it, and writes it back. The
 * constructor defines REC_ID, STATUS, Key, one column per FieldDefs row and two one-character
 * columns, then tells CdbTable how each column sits in a line. Load and save both go through
 * CdbFormat with the same note column. Both also record the file's contents hash.
 */
#include "DataSource1.h"

#include "AppError.h"
#include "CdbFormat.h"
#include "CdbTable.h"
#include "DataSourcePrefs1.h"
#include "ErrorReport.h"
#include "FieldDefs.h"
#include "FileSystem.h"
#include "LoanBook.h"
#include "ProgramValues.h"

#include <vector>

QString DataSource1::pathIn(const ProgramValues &program)
{
    return program.DataPath + FileName;
}

DataSource1::DataSource1(ProgramValues &program, const FieldDefs &fieldDefs, const QByteArray *contents)
    : m_program(program)
    , m_fileName(pathIn(program))
{
    try {
        // Checked before any column is added: without the FieldDefs rows the table could not match
        // the fields of a loan line.
        if (fieldDefs.count() <= 0)
            throw AppError(ErrorNumber::InvalidProcedureCall,
                           QStringLiteral("The loan field table is not built."));
        using Type = Recordset::FieldType;
        m_records.appendField(QStringLiteral("REC_ID"), Type::FixedText, CdbTable::IdAndStatusSize);
        m_records.appendField(QStringLiteral("STATUS"), Type::FixedText, CdbTable::IdAndStatusSize);
        m_records.appendField(QStringLiteral("Key"), Type::Text, 200);
        for (int row = 1; row <= fieldDefs.count(); ++row)
            m_records.appendField(fieldDefs.name(row), Type::Text, fieldDefs.size(row),
                                  fieldDefs.caption(row));
        m_records.appendField(QStringLiteral("Other2"), Type::Text, 1);
        m_records.appendField(QStringLiteral("Other3"), Type::Text, 1);
        // The reader and appendLoanLine both need Note's position to tell the note field apart
        // from the quoted ones.
        m_noteColumn = m_records.fieldIndex(QStringLiteral("Note"));
        CdbTable::refuseWhatTheFileCannotCarry(m_records, [this](int column) {
            using CdbFormat::Slot;
            // For example, with Note at column 12, column 0 is RecordId, 1 is Status, 12 is Note,
            // and every other column is Quoted.
            return column == 0           ? Slot::RecordId
                : column == 1            ? Slot::Status
                : column == m_noteColumn ? Slot::Note
                                         : Slot::Quoted;
        });
        m_records.open();

        // When the caller passes the bytes, no second read is made, so the hash is of exactly the
        // bytes the caller checked.
        const QByteArray file = contents
            ? *contents
            : CdbFormat::readFile(platform::toLocalPath(m_fileName), LoanBook::LargestFile());
        m_fileHash = CdbFormat::contentsHash(file);
        CdbTable::LoadReport report(m_fileName);
        CdbFormat::forEachLoanRecord(
            file, m_records.fieldCount(), m_noteColumn, [&](const CdbFormat::RecordLine &values) {
                // A line without a key is no record: left out (and logged), so a save never writes junk
                // back as records.
                if (!values.hasKey()) {
                    report.add(values.lineNumber(), -1, QString(),
                               QStringLiteral("not a loan record, it has no key; left out"));
                    return;
                }
                CdbTable::addRecord(m_records, values, &report);
            });
        if (!report.isEmpty())
            WriteErrorLog(m_program, report.text());
    } catch (...) {
        // Every failure in building or loading, of any type, becomes one ContextError;
        // AppError::current() supplies the error being handled.
        throw ContextError(QStringLiteral("loading data source 1"), AppError::current(),
                           CdbTable::loadFailureDetail(m_fileName));
    }
}

bool DataSource1::SaveDBs(DataSourcePrefs1 &prefs, QString *error)
{
    if (error)
        error->clear();
    const int valueCount = m_records.fieldCount();
    // Allocated once and refilled by textViews for each record the writer walks.
    std::vector<QStringView> values(static_cast<size_t>(valueCount));
    // Where DataPath is now: a reinstallation may have moved the data folder since the load.
    m_fileName = pathIn(m_program);
    size_t hash = 0;
    const bool loanSaved = CdbTable::save(
        m_records, m_fileName, platform::toLocalPath(m_fileName), QString(valueCount - 2, QLatin1Char('S')),
        QLatin1Char('S'),
        [&](QByteArray &out, Recordset &records) {
            records.textViews(values);
            CdbFormat::appendLoanLine(out, values, m_noteColumn);
        },
        error, &hash);
    // A failed save leaves no hash, so no later comparison can match a file this table did not
    // finish writing.
    m_fileHash = loanSaved ? std::optional(hash) : std::nullopt;
    // SavePrefs is called before the results are combined, so a failed loan save cannot
    // short-circuit it.
    const bool prefsSaved = prefs.SavePrefs(error);
    return loanSaved && prefsSaved;
}
