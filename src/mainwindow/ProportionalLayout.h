#pragma once

#include <QHash>
#include <QRect>
#include <QSize>

class QWidget;

// The main window's proportional layout: each control's start-up geometry is kept with the inner size it
// was taken at, and a resize scales it by its kind (text areas, lists and frames in all four values, single
// line boxes and lists in position and width, check boxes, labels and buttons in position). Below 9000 by
// 6000 twips nothing moves.
class ProportionalLayout
{
public:
    // Takes the geometry of the controls (hidden ones excluded) inside area.
    void record(QWidget *area, const QList<QWidget *> &controls);
    void apply(QWidget *area) const;
    QSize designSize() const { return m_designSize; }

private:
    QHash<QWidget *, QRect> m_designGeometry;
    QSize m_designSize;
};
