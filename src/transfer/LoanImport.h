#pragma once

#include "AppError.h"

#include <QChar>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class ImportFile;
class LoanBook;

// Adds the lines of an import file to the loan book as new records, one record per line that is not blank,
// marked as added for the handheld synchronization. The values of each line go to the fields in the chosen
// order (captions of the field table; "IGNORE this field" or any other caption that names no field drops
// its value), each cut to its field's size; the name is made unique (LoanBook::UniqueName).
class LoanImport
{
public:
    static inline const QString IgnoreField = QStringLiteral("IGNORE this field");

    // What the run tells its caller as it goes.
    struct Events
    {
        // A record was started: the counter, from 1.
        std::function<void(int counter)> started;
        // A line's record could not be added (EndAdd); the import goes on.
        std::function<void(int lineNumber, const AppError &error)> failed;
        // After each record, added or not.
        std::function<void()> afterRecord;
        // Asked after each record: true stops the import there (the person cancelled it).
        std::function<bool()> cancelled;
    };

    struct Outcome
    {
        int added = 0; // records added
        int failed = 0; // lines whose record could not be added
        bool stoppedAtLimit = false; // the loan table reached the record limit
        int linesLeft = 0; // lines not read because of the limit (not counting blank ones)
        bool cancelled = false; // the person stopped the import
        int stoppedAtLine = 0; // the line whose double-quoted value never ends (the import stopped there)
        QString stopReason; // what is wrong with that line
    };

    // fields: the chosen captions in file order; DL: ',' or a tab.
    LoanImport(LoanBook &book, const QStringList &fields, QChar DL);

    // Reads file to its end (after skipping one line when headerRow). Records are committed one by one,
    // so those added before a failure stay. A line that cannot be split (a double-quoted value that never
    // ends) stops the import there (Outcome::stoppedAtLine); a line without a name is not added, as the
    // editor saves no record without one; a new record is not started while the loan book is at its
    // record limit.
    Outcome run(ImportFile &file, bool headerRow, const Events &events = {});

    // Starts a pending record: counts it and empties its values.
    void StartAdd();
    // Appends the pending record to the loan table. A value the table cannot hold throws AppError naming
    // lineNumber and the field, before anything is added.
    void EndAdd(int lineNumber);

    int counter() const { return m_counter; }
    // Records added so far, also after run() has thrown.
    int added() const { return m_added; }
    // The pending record's values by field-table row (entry j - 1 for row j).
    QStringList ImportBuffer;

private:
    struct Mapping
    {
        int value; // position in the line
        int row; // field-table row
        int size; // the row's size
    };

    LoanBook &m_book;
    int m_fieldCount;
    int m_valueCount;
    QChar m_DL;
    QList<Mapping> m_mappings;
    QList<int> m_columns; // loan-table column of each field-table row (entry j - 1)
    int m_idColumn;
    int m_statusColumn;
    int m_keyColumn;
    int m_counter = 0;
    int m_added = 0;
    QString m_recordId;
    QString m_status;
    QString m_key;
    QStringList m_values;
    QHash<QString, int> m_numbering; // by name: the number UniqueName gave it last
};
