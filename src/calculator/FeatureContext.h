#pragma once

#include <QString>
#include <QStringList>

class EditorFields;
class LoanBook;
class QWidget;
struct AmortRow;
struct LoanTerms;
struct ProgramValues;

// The record list as the features see it.
class RecordSelection
{
public:
    virtual ~RecordSelection() = default;
    // The keys of the selected list entries, in list order (the "selected records" of reports and export).
    virtual QStringList selectedKeys() const = 0;
    // The key of the record the editor shows; empty for a new one, and for a saved record whose key is
    // empty (a name of only "*" and "'" characters).
    virtual QString currentKey() const = 0;
    // Whether the editor shows a record of the table (not one being added): tells a saved record with the
    // empty key from a new one.
    virtual bool showsSavedRecord() const { return !currentKey().isEmpty(); }
    // The text of the list's current entry; empty when there is none.
    virtual QString currentEntry() const = 0;
    // Makes the first entry with this text current again and shows its record (the list's click handling);
    // the other selected entries stay selected. Nothing happens when no entry has the text.
    virtual void selectEntry(const QString &text) = 0;
    // Refills the list from the loan table and shows its first record (after an import or a restore).
    virtual void showRecords() = 0;
};

// What a feature (reports, import and export, setup) is given by the main window: the program-wide values
// with the user services, the loan book, the editor's fields, the record selection, the calculator's
// working values, and the window its dialogs belong to.
struct FeatureContext
{
    ProgramValues &program;
    LoanBook &book;
    EditorFields &editor;
    RecordSelection &selection;
    LoanTerms &terms;
    AmortRow &amortRow;
    QWidget *window;
};
