#pragma once

#include "EditTracking.h"
#include "LoanFields.h"
#include "LoanInputs.h"
#include "LoanTerms.h"

#include <QMap>
#include <QStringList>

#include <functional>

// The main window's fields as a map of texts. Like the real window, a write that changes a text raises the
// field's change handling (onChange).
class FakeLoanFields : public LoanFields
{
public:
    QMap<QString, QString> values;
    QStringList written; // every setText as "field=text", in order
    QString focused;
    std::function<void(const QString &field)> onChange;

    QString text(const QString &field) const override { return values.value(field); }
    void setText(const QString &field, const QString &text) override
    {
        written << field + QLatin1Char('=') + text;
        const bool changed = values.value(field) != text;
        values[field] = text;
        if (changed && onChange)
            onChange(field);
    }
    void setFocus(const QString &field) override { focused = field; }
};

// The calculator area as a new scenario leaves it (first entries of the lists), with the change handling of
// the sales price and the amount down (updatePrin) that the main window runs.
struct CalculatorArea
{
    FakeLoanFields fields;
    LoanTerms terms;

    CalculatorArea()
    {
        fields.values = {{"cboDown", "$"},
                         {"cboAPR", "US"},
                         {"cboLength", "years"},
                         {"cboPmt", "monthly"},
                         {"chkIntOnly", "0"}};
        fields.onChange = [this](const QString &field) {
            if (field == QLatin1String("txtPrice") || field == QLatin1String("txtDown"))
                updatePrin(fields, terms);
        };
    }
    // Types text into a field (with the change handling of a typed change).
    void type(const QString &field, const QString &text) { fields.setText(field, text); }
    QString operator[](const QString &field) const { return fields.text(field); }
};

// The main window's change tracking, recording what the calculator asked of it.
struct FakeTracking
{
    bool track = true;
    QMap<QString, QString> saved;
    QStringList asked; // fields whose saved text was read, in order
    QStringList modes; // every ChangeMode call

    EditTracking tracking()
    {
        return EditTracking {[this] { return track; },
                             [this](const QString &field) {
                                 asked << field;
                                 return saved.value(field);
                             },
                             [this](const QString &field, const QString &text) { saved[field] = text; },
                             [this](const QString &mode) { modes << mode; }};
    }
};
