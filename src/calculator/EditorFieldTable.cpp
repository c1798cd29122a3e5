/*
 * Maps each record-editor control to its loan column and storage form in one table, and walks it
 * both ways. recordFromEditor builds a record keyed by column, and showRecordInEditor pushes a
 * record's column texts back into the controls in table order. In that order, unit lists come
 * before amounts, and each type box is written together with its cost. typingLimit resolves a
 * field's limit of 0 from the column sizes in the field definitions.
 */
#include "EditorFieldTable.h"

#include "FieldDefs.h"
#include "LoanFields.h"

namespace {

using Kind = EditorFieldKind;

QString parenthesized(const QString &text)
{
    return QLatin1Char('(') + text + QLatin1Char(')');
}

} // namespace

const QList<EditorField> &editorFieldTable()
{
    // control, column, kind, saved, hidden, key-filtered, typing limit, type box
    static const QList<EditorField> table = {
        {"txtID", "REC_ID", Kind::Text, false, true, false, -1, {}},
        {"txtStatus", "STATUS", Kind::Text, false, true, false, -1, {}},
        {"txtKey", "Key", Kind::Text, true, true, false, -1, {}},
        {"txtName", "Name", Kind::Text, true, false, true, 200, {}},
        {"cboDown", "DownType", Kind::UnitList, true, false, false, -1, {}},
        {"cboLength", "LengthType", Kind::UnitList, true, false, false, -1, {}},
        {"cboPmt", "PmtType", Kind::UnitList, true, false, false, -1, {}},
        {"cboAPR", "USCAN", Kind::RateBasis, false, false, false, -1, {}},
        {"txtPrice", "Price", Kind::Text, true, false, true, 0, {}},
        {"txtDown", "Down", Kind::Text, true, false, true, 0, {}},
        {"txtAPR", "APR", Kind::Text, false, false, true, 0, {}},
        {"txtLength", "Length", Kind::Text, true, false, true, 0, {}},
        {"txtPmt", "Pmt", Kind::Text, true, false, true, 0, {}},
        {"txtBalloon", "Balloon", Kind::Text, true, false, true, 0, {}},
        {"txtPoints", "Points", Kind::Text, true, true, false, 11, {}},
        {"txtClosing", "Closing", Kind::Text, true, true, false, 11, {}},
        {"txtClosingType", "ClosingType", Kind::ClosingType, true, true, false, 11, {}},
        {"txtTax", "Tax", Kind::YearlyCost, true, true, true, 11, "txtTaxType"},
        {"txtIns", "Ins", Kind::YearlyCost, true, true, false, 11, "txtInsType"},
        {"txtPMI", "PMI", Kind::YearlyCost, true, true, false, 11, "txtPMIType"},
        {"txtNote", "Note", Kind::Text, true, false, false, 0, {}},
        {"dtDate0", "Date", Kind::Date, true, false, false, -1, {}},
        {"txtPrin", "Prin", Kind::Computed, false, false, false, -1, {}},
        {"txtTaxType", {}, Kind::CostType, true, true, false, 11, {}},
        {"txtInsType", {}, Kind::CostType, true, true, false, 11, {}},
        {"txtPMIType", {}, Kind::CostType, true, true, false, 11, {}},
        {"chkIntOnly", {}, Kind::Check, false, false, false, -1, {}},
    };
    return table;
}

const EditorField *editorField(const QString &control)
{
    // The pointer points into the static table and stays valid for the program's life; each
    // control appears once in the table.
    for (const EditorField &field : editorFieldTable()) {
        if (field.control == control)
            return &field;
    }
    return nullptr;
}

int typingLimit(const EditorField &field)
{
    // A nonzero limit is used as given, so -1 passes through as no limit.
    if (field.typingLimit != 0)
        return field.typingLimit;
    // The field definitions are built once, on first need, and reused by every later call.
    static const FieldDefs defs = [] {
        FieldDefs built;
        BuildFieldDefs(built);
        return built;
    }();
    // Every field with limit 0 in the table has a column; for example, txtPrice gets the size of
    // Price.
    return defs.size(defs.rowOf(field.column));
}

QHash<QString, QString> recordFromEditor(const LoanFields &editor)
{
    QHash<QString, QString> record;
    for (const EditorField &field : editorFieldTable()) {
        const QString text = editor.text(field.control);
        switch (field.kind) {
        case Kind::Text:
        case Kind::RateBasis:
        case Kind::Computed:
        case Kind::Date:
            record.insert(field.column, text);
            break;
        case Kind::UnitList:
        case Kind::ClosingType:
            // A months list stores "(months)"; a closing type of "%" stores "(%)", and an empty
            // one stores "()".
            record.insert(field.column, parenthesized(text));
            break;
        case Kind::YearlyCost: {
            // The type box keeps the unit of the record shown before: an amount not given stays empty.
            const bool percent = editor.text(field.typeControl) == QLatin1String("%");
            record.insert(field.column,
                          text.isEmpty() ? QString() : (percent ? QStringLiteral("%") : QString()) + text);
            break;
        }
        case Kind::CostType:
        // Type boxes are stored inside their cost's column and the check box is not stored, so
        // neither adds a column.
        case Kind::Check:
            break;
        }
    }
    return record;
}

void showRecordInEditor(LoanFields &editor, const std::function<QString(const QString &column)> &value)
{
    for (const EditorField &field : editorFieldTable()) {
        switch (field.kind) {
        case Kind::Text:
        case Kind::RateBasis:
        case Kind::Date:
            editor.setText(field.control, value(field.column));
            break;
        case Kind::UnitList: {
            const QString stored = value(field.column);
            // A stored "(years)" shows as "years"; text without both parentheses is skipped, and
            // the list keeps its entry.
            if (stored.size() >= 2 && stored.startsWith(QLatin1Char('('))
                && stored.endsWith(QLatin1Char(')')))
                editor.setText(field.control, stored.mid(1, stored.size() - 2));
            break;
        }
        case Kind::ClosingType:
            // Only "(%)" gives "%"; "($)", "()" or anything else clears the box.
            editor.setText(field.control,
                           value(field.column) == QLatin1String("(%)") ? QStringLiteral("%") : QString());
            break;
        case Kind::YearlyCost: {
            const QString stored = value(field.column);
            if (stored.isEmpty())
                break;
            // "%3" sets the type box to "%" and the amount to "3"; "1500" clears the type box and
            // shows "1500".
            const bool percent = stored.startsWith(QLatin1Char('%'));
            editor.setText(field.typeControl, percent ? QStringLiteral("%") : QString());
            editor.setText(field.control, percent ? stored.mid(1) : stored);
            break;
        }
        case Kind::CostType:
        // txtPrin is computed by the editor, so its stored column is never read back.
        case Kind::Computed:
        case Kind::Check:
            break;
        }
    }
}
