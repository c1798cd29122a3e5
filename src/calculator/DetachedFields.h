#pragma once

#include "LoanFields.h"

#include <QHash>

// The loan's fields as a calculation sees them without changing them: reads come from source until the
// calculation writes a field, writes stay here. The amortization window validates and reformats the terms
// this way, so that looking at the schedule leaves the editor as the user left it. The focus still moves
// to a refused field of source.
class DetachedFields : public LoanFields
{
public:
    explicit DetachedFields(LoanFields &source)
        : m_source(source)
    {
    }
    QString text(const QString &field) const override
    {
        const auto written = m_written.constFind(field);
        return written != m_written.cend() ? *written : m_source.text(field);
    }
    void setText(const QString &field, const QString &text) override { m_written.insert(field, text); }
    void setFocus(const QString &field) override { m_source.setFocus(field); }

private:
    LoanFields &m_source;
    QHash<QString, QString> m_written;
};
