#pragma once

#include "FieldDefs.h"
#include "FileSystem.h"
#include "ScenarioExtras.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

class DataSource1;
class DataSourcePrefs1;
class Recordset;
struct ProgramValues;

// A record as the editor hands it to the save: its texts by loan column name (REC_ID, STATUS as shown, then
// the FieldDefs fields as they are stored: units in parentheses, percentages with their "%"), with what the
// editor knew of the record when it was shown. Key is settled by the save.
struct RecordEdit
{
    QHash<QString, QString> columns;
    QString savedName; // the name when the record was shown ("" for a new record)
    QString savedKey; // its key
    bool adding = false; // EditMode "Add": the record is new
};

// What a save did.
struct SaveOutcome
{
    QString refusal; // why nothing was saved, as a message for the user; empty when saved
    bool added = false; // the record went in as a new one
    QString key; // the saved record's key
};

// The loan scenarios and the preferences while the program runs: the two tables, the loan field table and
// the data files' paths, with the record rules of the synchronization (the status of every saved, renamed
// and deleted record, unique keys, the record limit). The main window edits through it; the import, the
// restore and the reports use it the same way. Qt Core only.
class LoanBook
{
public:
    // The most visible records the loan table may hold: the synchronization's limit. New and the import
    // refuse to add a record once it holds this many; their messages name this number.
    static constexpr int MaxRecords = 16000;

    // The most bytes a file the program reads may hold (a data file, a backup, an import, the settings):
    // MaxRecords lines of the largest loan record the field table allows, every quote doubled, and one such
    // line more for the header. A larger file cannot be one the program or the handheld wrote; it is refused
    // unread, so that a huge or endless file neither takes the memory nor stops the program.
    static qint64 LargestFile();

    // Also sets program.LargestFile, for the readers below the loan book (the settings file).
    explicit LoanBook(ProgramValues &program);
    ~LoanBook();
    LoanBook(const LoanBook &) = delete;
    LoanBook &operator=(const LoanBook &) = delete;

    // Cleans duplicate preferences in the file, loads the preferences and then the loans from DataPath
    // (views: deleted records hidden, preferences by key, loans by key). A failure throws the ContextError
    // that the caller reports; nothing is loaded then.
    void load();
    bool isLoaded() const { return m_loans != nullptr; }
    // The start-up went well: the data files a restore replaced are no longer kept, unless this start
    // finished that restore itself (the person sees its result only now).
    void startSucceeded();
    // What the last load() has to tell the user (a file it could not read and kept a copy of).
    QStringList loadNotices() const { return m_notices; }

    const FieldDefs &fieldDefs() const { return m_fieldDefs; }
    // The data files' paths as the program names them (DataPath + file name): they follow DataPath when a
    // reinstallation moves the data folder while the program runs.
    QString loanFile() const;
    QString prefsFile() const;
    // The extra payments file beside them (DataPath + ScenarioExtras::FileName).
    QString extrasFile() const;
    DataSource1 &LoanData() { return *m_loans; }
    DataSourcePrefs1 &PrefsData() { return *m_prefs; }
    Recordset &loans();
    Recordset &prefs();

    // The value (PrefsStr1) of the visible preference key, or fallback when there is none; the preferences'
    // cursor does not move.
    QString pref(const QString &key, const QString &fallback = QString(), bool *found = nullptr);
    // Records a changed preference (DataSourcePrefs1::SetPref).
    void SetPref(const QString &key, const QString &oldValue, const QString &newValue);
    // Writes a preference whatever its stored value (DataSourcePrefs1::WritePref).
    void WritePref(const QString &key, const QString &value);

    // The duplicate sweep of start-up: of several visible records with one key the first in key order
    // stays; the others are removed by the synchronization rule (removeCurrent).
    void KillDupes();
    // A new record may not be started: the loan table shows MaxRecords records.
    bool atRecordLimit();
    // A name no visible record's key has: the name itself, else its start followed by " #2", " #3", ...
    // (shortened so that the name fits the Name column). hint, for a caller that makes many names unique
    // while records are only added (an import): the number to try first after the name itself, which the
    // caller knows every smaller number to be taken for this exact name; on return the number of the name
    // returned when it is numbered. Without it the numbers are tried from 2.
    QString UniqueName(const QString &name, int *hint = nullptr);
    // Saves the editor's record with the status rules of the synchronization: a new record is added with
    // its identity and status as given and a key made unique among all records; an edited one keeps its
    // key and becomes modified unless it is new or deleted; a renamed one is removed by the synchronization
    // rule and saved as a new record with its old identity. A value the record or its file cannot hold is
    // refused before anything changes (SaveOutcome::refusal). The filter is kept.
    SaveOutcome saveRecord(const RecordEdit &edit);
    // Makes the visible record with this key the loan table's current record; false when there is none. The
    // empty key is a key like any other (a name of only "*" and "'" characters has it).
    bool moveTo(const QString &key);
    // Removes the visible record with this key by the synchronization rule; false when there is none.
    bool deleteByKey(const QString &key);
    // Removes the loan table's current record as the synchronization needs it: one the handheld never had
    // goes at once, any other stays, marked deleted, so that the next synchronization deletes it there too.
    static void removeCurrent(Recordset &table);

    // The extra payments of the scenario with this key (none when it has none). They follow the scenario:
    // a rename by saveRecord takes them to the new key, deleteByKey removes them, and a record saved as new
    // starts without any.
    ExtraPayments extras(const QString &key) const;
    // Sets the scenario's extra payments and writes the extra payments file at once; false with the reason
    // in error when it could not be written (they are then written by the next SaveDBs) or the files on disk
    // are newer than the tables (filesReplaced; nothing changes then).
    bool setExtras(const QString &key, const ExtraPayments &extras, QString *error = nullptr);

    // Writes both data files whole (DataSource1::SaveDBs), and the extra payments file when its extras
    // changed since it was last written; false with the reasons in error. Refused, with nothing written, once
    // the files on disk are newer than the tables (filesReplaced).
    bool SaveDBs(QString *error = nullptr);
    // The files on disk are newer than the tables: a restore or a retrieve replaced them (RestoreDone,
    // RetrieveDone), or another program (a synchronization) rewrote them after the tables were loaded or
    // last written. Nothing may write the tables over them then, whoever asks; why says what replaced them.
    bool filesReplaced(QString *why = nullptr);
    // Whether they were replaced by the program's own restore or retrieve, which end the program: its
    // closing then has nothing to tell.
    bool replacedByProgram() const;
    // The data folder moved (DataPath changed) while the tables are loaded: from now on they are written
    // there. When the files found there are not the ones the tables were last written to, the tables are
    // stale for them (filesReplaced). Call after the files were copied into the new folder.
    void followDataFolder(const QString &oldDataPath);
    // Deletes either data file when it is shorter than 50 bytes.
    void removeEmptyFiles();
    static void RemoveEmptyDataFile(const QString &path);

private:
    // Keeps a copy of a data file that is damaged (no header, or more lines that are no records than
    // records) before anything rewrites it, with a notice; its records are loaded all the same. True when
    // the file was damaged. contents: set to the file as read (left null when it could not be read).
    bool keepUnreadable(const QString &fileName, QByteArray *contents = nullptr);
    // Copies fileName beside itself as <fileName>.unreadable (or .unreadable.N, a name no earlier copy has)
    // and returns the copy's name; a failed copy throws, so that nothing rewrites the file uncopied.
    static QString keepCopy(const QString &fileName);
    // Notes the data files as the tables last saw them on disk.
    void noteFilesOnDisk();
    void loadExtras();
    // Drops the extras of scenarios the loan table no longer shows (a synchronization removed or deleted
    // them), so that a scenario later given such a key, by New or by the import, starts without them.
    void dropExtrasOfGoneScenarios();
    bool writeExtras(const ScenarioExtras::ByKey &extras, QString *error);

    ProgramValues &m_program;
    QStringList m_notices;
    FieldDefs m_fieldDefs;
    // A data file as the tables last saw it on disk.
    struct DiskState
    {
        platform::FileStamp stamp;
        size_t hash = 0;
    };
    DiskState m_loanState;
    DiskState m_prefsState;
    QString m_replacedBy; // why the files on disk are newer than the tables, once they are
    bool m_recoveredRestore = false; // this load finished or undid an interrupted restore
    std::unique_ptr<DataSourcePrefs1> m_prefs;
    std::unique_ptr<DataSource1> m_loans;
    ScenarioExtras::ByKey m_extras;
    ScenarioExtras::ByKey m_extrasOnDisk; // what the extra payments file holds, as last read or written
    bool m_extrasChanged = false; // not yet written to the extra payments file
};
