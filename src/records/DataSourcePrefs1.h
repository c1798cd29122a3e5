#pragma once

#include "Recordset.h"

#include <QByteArray>
#include <QString>

#include <optional>

struct ProgramValues;

// The preferences table: one record per preference, PrefsKey naming it and PrefsStr1 holding its value.
// Columns: REC_ID and STATUS (fixed-length, as in the loan table), PrefsKey, PrefsStr1, PrefsStr2, PrefsStr3
// (200 each), PrefsNum1..3 (single-precision numbers). The program sets only PrefsKey and PrefsStr1 and
// carries the rest from file to file for the handheld. Values that "QuandrivolPrefs.cdb" could not carry back
// unchanged are refused (Records().valueProblem says why).
class DataSourcePrefs1
{
public:
    // The file's full path as the program names it: DataPath + FileName.
    static QString pathIn(const ProgramValues &program);
    static inline const QString FileName = QStringLiteral("QuandrivolPrefs.cdb");
    // The size of the key and string columns: the longest preference value (the password too) it holds.
    static constexpr int ValueSize = 200;

    // Builds the table and loads DataPath + FileName. A failure throws the ContextError to report ("loading
    // data source prefs"): the caller then ends the program at once, without saving.
    explicit DataSourcePrefs1(ProgramValues &program);

    Recordset &Records() { return m_records; }
    // The preferences file's full path as the program names it (DataPath + FileName).
    QString fileName() const { return m_fileName; }

    // Records a changed preference in the table (the file is written by the next save); nothing happens when
    // the two values are equal. A new key gets a record added on the PC; an unchanged record becomes
    // modified. Throws AppError (ValueRefused) before changing anything when key or newValue cannot be
    // stored.
    void SetPref(const QString &key, const QString &oldValue, const QString &newValue);
    // As SetPref, written whatever the stored value is.
    void WritePref(const QString &key, const QString &value);

    // Writes the preferences file whole, replacing it only by a complete write. Shows no message: returns
    // false with the reason appended to error.
    bool SavePrefs(QString *error = nullptr);
    // The preferences file's CdbFormat::contentsHash as this table last read or wrote it; none after a
    // failed write.
    std::optional<size_t> fileHash() const { return m_fileHash; }

    // Marks as deleted every preference record line that repeats the key of the live line before it, so the
    // table never holds two live records with one key. path as the program names it. Reports nothing: a file
    // it cannot read or rewrite is left as it was.
    static void MarkDuplicatePrefs(const QString &path);
    // The same on the file's bytes: the text to write back, or a null array when nothing is left to write. A
    // record line without a key is copied as it is and takes no part in the comparison: the lines around it
    // are compared as neighbours.
    static QByteArray markDuplicatePrefs(const QByteArray &file);

private:
    ProgramValues &m_program;
    QString m_fileName;
    std::optional<size_t> m_fileHash;
    Recordset m_records;
};
