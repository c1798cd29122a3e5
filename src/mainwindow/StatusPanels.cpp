/*
 * Builds seven sunken label panels on the status bar and keeps them current. A one-second timer
 * calls update, which rewrites the time and date panels and greys or lights the lock and Insert
 * panels. setText and text give callers the panels by number, from 1 to 7.
 */
#include "StatusPanels.h"

#include "KeyboardState.h"

#include <QDateTime>
#include <QLabel>
#include <QLocale>
#include <QStatusBar>

StatusPanels::StatusPanels(QStatusBar *bar)
    : QObject(bar)
{
    // These are minimum widths in pixels. Only the first panel gets stretch 1, so it takes the
    // bar's spare width.
    static const int widths[7] = {150, 90, 45, 45, 45, 60, 80};
    for (int i = 0; i < 7; ++i) {
        m_panels[i] = new QLabel(bar);
        m_panels[i]->setMinimumWidth(widths[i]);
        m_panels[i]->setFrameShape(QFrame::Panel);
        m_panels[i]->setFrameShadow(QFrame::Sunken);
        bar->addPermanentWidget(m_panels[i], i == 0 ? 1 : 0);
    }
    m_panels[2]->setText(QStringLiteral("CAPS"));
    m_panels[3]->setText(QStringLiteral("NUM"));
    m_panels[4]->setText(QStringLiteral("INS"));
    for (int i = 2; i < 5; ++i)
        m_panels[i]->setAlignment(Qt::AlignCenter);
    m_clock.setInterval(1000);
    connect(&m_clock, &QTimer::timeout, this, &StatusPanels::update);
    m_clock.start();
    update();
}

void StatusPanels::setText(int panel, const QString &text)
{
    // Panel numbers are 1-based, so panel 1 is m_panels[0].
    m_panels[panel - 1]->setText(text);
}

QString StatusPanels::text(int panel) const
{
    return panel >= 1 && panel <= 7 ? m_panels[panel - 1]->text() : QString();
}

void StatusPanels::toggleInsert()
{
    m_insertMode = !m_insertMode;
    update();
}

void StatusPanels::update()
{
    const QDateTime now = QDateTime::currentDateTime();
    m_panels[5]->setText(QLocale().toString(now.time(), QLocale::ShortFormat));
    m_panels[6]->setText(QLocale().toString(now.date(), QLocale::ShortFormat));
    bool known = false;
    const platform::LockKeyStates locks = platform::lockKeyStates(&known);
    // Where the platform cannot tell, the lock panels stay greyed.
    m_panels[2]->setEnabled(known && locks.capsLock);
    m_panels[3]->setEnabled(known && locks.numLock);
    // Insert mode starts on, so its panel is lit until the first toggleInsert.
    m_panels[4]->setEnabled(m_insertMode);
}
