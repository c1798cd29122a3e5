#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <functional>

class LoanFields;

// How an editor field holds its record column.
enum class EditorFieldKind {
    Text, // the column's text as it is
    UnitList, // a list whose entry is stored in parentheses: "(years)"
    RateBasis, // the rate list, stored as its entry: "US"
    ClosingType, // the hidden closing-cost type box: "%" is stored "(%)", "$" or "" as "($)" or "()"
    YearlyCost, // an amount with a type box: "%" before the number for a percentage, empty when not given
    CostType, // the type box of a yearly cost (stored with its cost)
    Computed, // stored, never shown back: the editor computes it (the loan amount)
    Date, // the date picker: "mm/dd/yyyy" or empty
    Check, // a check box, not stored
};

// One field of the record editor: its control, the loan column it shows, how, and how the window treats it.
struct EditorField
{
    QString control; // "txtPrice"
    QString column; // "Price"; empty when the field has no column of its own
    EditorFieldKind kind;
    bool saved; // in the SavedValues snapshot, so a change can be told from a redisplay
    bool hidden; // never shown
    bool keyFiltered; // its key presses go through the calculator's key filter
    int typingLimit; // characters a person may type: -1 none, 0 the column's size in the field table
    QString typeControl; // a yearly cost's type box
};

// The editor's fields, in the order a record is shown (the unit lists before the amounts they qualify).
const QList<EditorField> &editorFieldTable();
// The field of that control, or null.
const EditorField *editorField(const QString &control);
// The characters a person may type into the field; -1 for no limit.
int typingLimit(const EditorField &field);

// The record in the editor as the save stores it: every column the editor shows, by column name.
QHash<QString, QString> recordFromEditor(const LoanFields &editor);
// Shows a record's columns (value gives a column's text) in an editor that clearFields emptied: a unit text
// that matches no list entry leaves the list as it is; an empty yearly cost leaves its boxes alone.
void showRecordInEditor(LoanFields &editor, const std::function<QString(const QString &column)> &value);
