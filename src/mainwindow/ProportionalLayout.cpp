/*
 * Scales the main window's controls in proportion to their central area. record takes each
 * control's geometry once, at start-up. Each apply recomputes every recorded control from those
 * stored rectangles, never from the current ones, so rounding does not build up over repeated
 * resizes. A control of a kind not listed below keeps whatever geometry it has.
 */
#include "ProportionalLayout.h"

#include "FormPosition.h"
#include "NullableDateEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include <cmath>

void ProportionalLayout::record(QWidget *area, const QList<QWidget *> &controls)
{
    // Before the window is first shown the central area has not been given its size yet.
    if (QWidget *window = area->window(); window && window->layout())
        window->layout()->activate();
    m_designSize = area->size();
    m_designGeometry.clear();
    for (QWidget *w : controls)
        m_designGeometry.insert(w, w->geometry());
}

void ProportionalLayout::apply(QWidget *area) const
{
    // A zero design width or height would make the scale factors divide by zero.
    if (m_designGeometry.isEmpty() || m_designSize.isEmpty())
        return;
    const QSize inner = area->size();
    const double twips = twipsPerPixel(area->window());
    if (inner.width() * twips < 9000 || inner.height() * twips < 6000)
        return;
    // Example: recorded at 600 by 400 and now 900 by 500, fx is 1.5 and fy is 1.25. A line edit at
    // (10, 20) sized 100 by 24 goes to (15, 25) sized 150 by 24.
    const double fx = double(inner.width()) / m_designSize.width();
    const double fy = double(inner.height()) / m_designSize.height();
    for (auto it = m_designGeometry.cbegin(); it != m_designGeometry.cend(); ++it) {
        QWidget *w = it.key();
        const QRect g = it.value();
        const int left = int(std::lround(g.x() * fx));
        const int top = int(std::lround(g.y() * fy));
        const int width = int(std::lround(g.width() * fx));
        const int height = int(std::lround(g.height() * fy));
        QRect next = w->geometry();
        if (qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QListWidget *>(w)
            || qobject_cast<QGroupBox *>(w)) {
            next = QRect(left, top, width, height);
        } else if (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w)
                   || qobject_cast<NullableDateEdit *>(w)) {
            next = QRect(left, top, width, g.height());
        } else if (qobject_cast<QCheckBox *>(w) || qobject_cast<QLabel *>(w)) {
            next = QRect(left, top, g.width(), g.height());
        } else if (qobject_cast<QPushButton *>(w)) {
            // Buttons keep their size and move with the fields. The record buttons too: kept at their left
            // edge, the growing list and note would slide under them.
            next = QRect(left, top, g.width(), g.height());
        }
        w->setGeometry(next);
    }
}
