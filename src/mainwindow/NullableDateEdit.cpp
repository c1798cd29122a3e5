/*
 * A date picker that may hold no date: the check box decides whether the date edit counts. Every
 * path that changes either child ends in emitIfChanged, which reports a change only when the held
 * date differs from the last one reported. The code setters block the children's own signals, so
 * each call emits at most once.
 */
#include "NullableDateEdit.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QSignalBlocker>

NullableDateEdit::NullableDateEdit(QWidget *parent)
    : QWidget(parent)
    , m_check(new QCheckBox(this))
    , m_edit(new QDateEdit(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_check);
    layout->addWidget(m_edit, 1);
    m_edit->setCalendarPopup(true);
    m_edit->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
    // Today is only the value shown once the box is ticked; date() stays null until then.
    m_edit->setDate(QDate::currentDate());
    m_edit->setEnabled(false);
    m_check->setToolTip(tr("Tick to give the loan a start date"));
    setFocusProxy(m_check);
    connect(m_check, &QCheckBox::toggled, this, [this](bool on) {
        m_edit->setEnabled(on);
        emitIfChanged();
    });
    connect(m_edit, &QDateEdit::dateChanged, this, [this] { emitIfChanged(); });
}

QDate NullableDateEdit::date() const
{
    return m_check->isChecked() ? m_edit->date() : QDate();
}

bool NullableDateEdit::hasDate() const
{
    return m_check->isChecked();
}

void NullableDateEdit::setDate(const QDate &date)
{
    if (!date.isValid()) {
        clear();
        return;
    }
    {
        const QSignalBlocker blockEdit(m_edit);
        const QSignalBlocker blockCheck(m_check);
        m_edit->setDate(date);
        m_check->setChecked(true);
        m_edit->setEnabled(true);
    }
    emitIfChanged();
}

void NullableDateEdit::clear()
{
    {
        // Only the box is blocked, and the edit keeps its date, so ticking the box again brings
        // that date back.
        const QSignalBlocker blockCheck(m_check);
        m_check->setChecked(false);
        m_edit->setEnabled(false);
    }
    emitIfChanged();
}

QString NullableDateEdit::text() const
{
    return hasDate() ? m_edit->date().toString(QStringLiteral("MM/dd/yyyy")) : QString();
}

void NullableDateEdit::emitIfChanged()
{
    const QDate now = date();
    if (now == m_last)
        return;
    m_last = now;
    emit dateChanged(now);
}
