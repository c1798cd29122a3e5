#pragma once

#include "LoanFields.h"
#include "LoanTerms.h"

#include <QHash>
#include <QStringList>

#include <functional>

// A saved record's loan fields as the main window's editor shows it, without the editor: the fields are
// cleared as for showing a record (each list on its first entry, the interest-only box unticked, no date),
// then the record's columns are shown through showRecordInEditor. A list takes only one of its entries, a
// date is kept as the date picker keeps it ("MM/dd/yyyy", empty when unreadable), and the loan amount
// follows the sales price and the amount down as the editor's change handling has it follow them.
class RecordLoanFields : public LoanFields
{
public:
    explicit RecordLoanFields(const std::function<QString(const QString &column)> &column);

    QString text(const QString &field) const override { return m_values.value(field); }
    void setText(const QString &field, const QString &text) override;

    // The entries of the editor's lists, in their order.
    static const QHash<QString, QStringList> &listEntries();

private:
    QHash<QString, QString> m_values;
    LoanTerms m_terms; // what the loan amount's change handling leaves
};
