#pragma once

#include "EditorFields.h"
#include "LoanFields.h"
#include "LoanInputs.h"
#include "LoanTerms.h"

#include <QMap>
#include <QStringList>

#include <functional>
#include <memory>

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

    // The fields and this tracking as the one editor interface the calculator takes.
    std::unique_ptr<EditorFields> editor(FakeLoanFields &fields);
};

class FakeEditor : public EditorFields
{
public:
    FakeEditor(FakeLoanFields &fields, FakeTracking &tracking)
        : m_fields(fields)
        , m_tracking(tracking)
    {
    }
    QString text(const QString &field) const override { return m_fields.text(field); }
    void setText(const QString &field, const QString &text) override { m_fields.setText(field, text); }
    void setFocus(const QString &field) override { m_fields.setFocus(field); }
    bool trackChanges() const override { return m_tracking.track; }
    void setTrackChanges(bool on) override { m_tracking.track = on; }
    QString savedValue(const QString &field) const override
    {
        m_tracking.asked << field;
        return m_tracking.saved.value(field);
    }
    void setSavedValue(const QString &field, const QString &text) override { m_tracking.saved[field] = text; }
    void changeMode(const QString &mode) override { m_tracking.modes << mode; }
    bool isEditing() const override { return false; }

private:
    FakeLoanFields &m_fields;
    FakeTracking &m_tracking;
};

inline std::unique_ptr<EditorFields> FakeTracking::editor(FakeLoanFields &fields)
{
    return std::make_unique<FakeEditor>(fields, *this);
}
