#pragma once

#include "Recordset.h"

#include <QString>

#include <optional>

class DataSourcePrefs1;
class FieldDefs;
struct ProgramValues;

// The loan records table: every loan scenario while the program runs. Columns: REC_ID and STATUS
// (fixed-length, 10 and 6 characters as the program writes them; see CdbTable::IdAndStatusSize), Key (200),
// the FieldDefs fields in row order with their sizes and captions, Other2 and Other3 (1 each). What the load
// could not take as the file holds it goes to the error log (CdbTable::addRecord). Values that
// "QuandrivolDB.cdb" could not carry back unchanged are refused (Records().valueProblem says why, so the
// editor and the import can tell the user before assigning).
class DataSource1
{
public:
    // The file's full path as the program names it: DataPath + FileName.
    static QString pathIn(const ProgramValues &program);
    static inline const QString FileName = QStringLiteral("QuandrivolDB.cdb");

    // Builds the table from fieldDefs (BuildFieldDefs must have run) and loads DataPath + FileName. A failure
    // throws the ContextError to report ("loading data source 1", the file named in its detail): the caller
    // then ends the program at once, without saving anything. contents: the file as the caller has just
    // read it (the loan book reads it once, for its checks and the table); null: read here.
    DataSource1(ProgramValues &program, const FieldDefs &fieldDefs, const QByteArray *contents = nullptr);

    Recordset &Records() { return m_records; }
    // The loan file's full path as the program names it (DataPath + FileName).
    QString fileName() const { return m_fileName; }

    // Writes the loan file, then the preferences file (prefs.SavePrefs), each whole and each replaced only
    // by a complete write; the preferences are written even when the loan file could not be. Shows no
    // message: returns false when a file was not written, with the reasons in error.
    bool SaveDBs(DataSourcePrefs1 &prefs, QString *error = nullptr);
    // The loan file's CdbFormat::contentsHash as this table last read or wrote it; none after a failed
    // write.
    std::optional<size_t> fileHash() const { return m_fileHash; }

private:
    ProgramValues &m_program;
    QString m_fileName;
    Recordset m_records;
    int m_noteColumn = -1;
    std::optional<size_t> m_fileHash;
};
