/*
 * Serves as the loan fields of a saved record, for code that reads a record's loan without the
 * main window's editor. The constructor sets the editor's defaults and then passes the column
 * reader to showRecordInEditor, which fills the fields. Every write goes through setText, which
 * applies the editor's rules: list values, the date format, and the loan amount following the
 * price and the amount down. text only returns what the last accepted write left, and an empty
 * text for a field never written.
 */
#include "RecordLoanFields.h"

#include "EditorFieldTable.h"
#include "LoanInputs.h"

#include <QDate>

const QHash<QString, QStringList> &RecordLoanFields::listEntries()
{
    // Built once, on the first call, as a function-local static. The returned reference therefore
    // stays valid for the rest of the program, and every caller sees the same lists.
    static const QHash<QString, QStringList> entries = {
        {QStringLiteral("cboDown"), {QStringLiteral("$"), QStringLiteral("%")}},
        {QStringLiteral("cboAPR"), {QStringLiteral("CAN"), QStringLiteral("US")}},
        {QStringLiteral("cboLength"),
         {QStringLiteral("months"), QStringLiteral("weeks"), QStringLiteral("years")}},
        {QStringLiteral("cboPmt"),
         {QStringLiteral("2/month"), QStringLiteral("2/year"), QStringLiteral("bi-weekly"),
          QStringLiteral("monthly"), QStringLiteral("quarterly"), QStringLiteral("weekly"),
          QStringLiteral("yearly")}},
    };
    return entries;
}

RecordLoanFields::RecordLoanFields(const std::function<QString(const QString &column)> &column)
{
    // Each list starts on its first entry: "$", "CAN", "months" and "2/month". The hash's own
    // order does not matter, since every key is set on its own.
    for (auto it = listEntries().cbegin(); it != listEntries().cend(); ++it)
        m_values.insert(it.key(), it.value().constFirst());
    m_values.insert(QStringLiteral("chkIntOnly"), QStringLiteral("0"));
    // Runs after every default is in place, so the record's columns replace them. m_values and
    // m_terms already exist here, and during this body the overrides of this class are the ones a
    // virtual call reaches.
    showRecordInEditor(*this, column);
}

void RecordLoanFields::setText(const QString &field, const QString &text)
{
    const auto list = listEntries().constFind(field);
    if (list != listEntries().cend()) {
        if (list->contains(text))
            m_values.insert(field, text);
        // A text that is not one of the list's entries is dropped, and the list keeps its previous
        // value. A list field never triggers updatePrin.
        return;
    }
    if (field == QLatin1String("dtDate0")) {
        const QDate date = QDate::fromString(text, QStringLiteral("M/d/yyyy"));
        // One-digit months and days are padded to two digits, as the date picker shows them. Text
        // that does not match "M/d/yyyy" clears the date instead of keeping the old one.
        m_values.insert(field, date.isValid() ? date.toString(QStringLiteral("MM/dd/yyyy")) : QString());
        return;
    }
    // Compared before the insert, because the insert overwrites the old value. Rewriting the same
    // price or amount down therefore does not rerun updatePrin, whose result is kept in m_terms.
    const bool changed = m_values.value(field) != text;
    m_values.insert(field, text);
    if (changed && (field == QLatin1String("txtPrice") || field == QLatin1String("txtDown")))
        updatePrin(*this, m_terms);
}
