#include "AmortChartView.h"

#include "AmortChart.h"
#include "AmortSchedule.h"

#include <QAreaSeries>
#include <QBuffer>
#include <QCategoryAxis>
#include <QCoreApplication>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QImage>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

// The time axis labels' count: about one per 75 pixels of plot, at least two.
int labelCount(double width)
{
    return std::max(2, int(width / 75));
}

} // namespace

AmortChart::AmortChart()
    : m_balance(new QLineSeries(this))
    , m_plan(new QLineSeries(this))
    , m_interest(new QLineSeries(this))
    , m_payment(new QLineSeries(this))
    , m_interestArea(new QAreaSeries(m_interest))
    , m_principalArea(new QAreaSeries(m_payment, m_interest))
    , m_time(new QCategoryAxis(this))
    , m_balanceAxis(new QValueAxis(this))
    , m_paymentAxis(new QValueAxis(this))
{
    m_balance->setName(QStringLiteral("Balance"));
    m_plan->setName(QStringLiteral("Planned balance"));
    m_interestArea->setName(QStringLiteral("Interest"));
    m_principalArea->setName(QStringLiteral("Principal"));
    // The areas under the line; the balance drawn last stays on top.
    addSeries(m_interestArea);
    addSeries(m_principalArea);
    addSeries(m_plan);
    addSeries(m_balance);
    QPen balancePen(QColor(0x1f, 0x4e, 0x9a));
    balancePen.setWidthF(2);
    m_balance->setPen(balancePen);
    QPen planPen(QColor(0x80, 0x80, 0x80));
    planPen.setWidthF(1.5);
    planPen.setStyle(Qt::DashLine);
    m_plan->setPen(planPen);
    m_interestArea->setColor(QColor(0xe0, 0x8a, 0x2e));
    m_interestArea->setBorderColor(QColor(0xb0, 0x60, 0x10));
    m_principalArea->setColor(QColor(0x7c, 0xc0, 0x6e));
    m_principalArea->setBorderColor(QColor(0x40, 0x88, 0x38));

    m_time->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    m_time->setTitleText(QStringLiteral("Payment"));
    m_balanceAxis->setTitleText(QStringLiteral("Balance"));
    m_balanceAxis->setLabelFormat(QStringLiteral("%.0f"));
    m_paymentAxis->setTitleText(QStringLiteral("Payment"));
    m_paymentAxis->setLabelFormat(QStringLiteral("%.0f"));
    m_paymentAxis->setGridLineVisible(false); // the balance axis's grid is the one to read by
    addAxis(m_time, Qt::AlignBottom);
    addAxis(m_balanceAxis, Qt::AlignLeft);
    addAxis(m_paymentAxis, Qt::AlignRight);
    for (QLineSeries *line : {m_balance, m_plan}) {
        line->attachAxis(m_time);
        line->attachAxis(m_balanceAxis);
    }
    for (QAreaSeries *area : {m_interestArea, m_principalArea}) {
        area->attachAxis(m_time);
        area->attachAxis(m_paymentAxis);
    }
    legend()->setAlignment(Qt::AlignBottom);
    setMargins(QMargins(4, 4, 4, 4));
    connect(this, &QChart::plotAreaChanged, this, &AmortChart::plotAreaChange);
}

void AmortChart::setTable(const AmortTable *table, const AmortTable *plan)
{
    m_table = table;
    m_planTable = plan;
    replot();
}

void AmortChart::replot()
{
    static const AmortTable empty;
    const AmortTable &table = m_table ? *m_table : empty;
    const double width = plotArea().width();
    // Before the chart has its size, a plot as wide as a typical window's.
    m_columns = width >= 1 ? int(std::ceil(width)) : 600;
    const AmortChartSeries data = AmortChartData(table, m_columns, m_planTable);
    m_balance->replace(data.balance);
    m_plan->replace(data.planBalance);
    // Without extra payments the chart is the plan's alone: no second balance, none in the legend.
    m_plan->setVisible(!data.planBalance.isEmpty());
    const auto markers = legend()->markers(m_plan);
    for (QLegendMarker *marker : markers)
        marker->setVisible(!data.planBalance.isEmpty());
    m_interest->replace(data.interest);
    m_payment->replace(data.payment);

    // The time axis runs to the later end of the two schedules.
    const AmortTable &longer
        = m_planTable && m_planTable->rowCount() > table.rowCount() ? *m_planTable : table;
    const int rows = longer.rowCount();
    for (const QString &label : m_time->categoriesLabels())
        m_time->remove(label);
    m_time->setStartValue(0);
    for (const AmortChartTick &tick : AmortChartTicks(longer, labelCount(m_columns)))
        m_time->append(tick.label, tick.x);
    m_time->setRange(0, std::max(rows, 1));
    m_time->setTitleText(rows > 0 && longer.cell(0, 1).isEmpty() ? QStringLiteral("Payment #")
                                                                 : QStringLiteral("Payment date"));
    // A schedule of zeros still gets an axis to draw.
    m_balanceAxis->setRange(data.minBalance, data.maxBalance > data.minBalance ? data.maxBalance : 1);
    m_balanceAxis->applyNiceNumbers();
    m_paymentAxis->setRange(data.minPayment, data.maxPayment > data.minPayment ? data.maxPayment : 1);
    m_paymentAxis->applyNiceNumbers();
}

void AmortChart::plotAreaChange()
{
    // A new width samples the rows anew, once the resize is over.
    if (m_replotQueued || int(std::ceil(plotArea().width())) == m_columns || plotArea().width() < 1)
        return;
    m_replotQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_replotQueued = false;
        if (int(std::ceil(plotArea().width())) != m_columns)
            replot();
    });
}

AmortChartView::AmortChartView(QWidget *parent)
    : QChartView(parent)
    , m_chart(new AmortChart)
{
    setChart(m_chart);
    setRenderHint(QPainter::Antialiasing);
    // The chart shows; it takes no keyboard focus from the window's buttons and lists.
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
}

void AmortChartView::mouseMoveEvent(QMouseEvent *event)
{
    QChartView::mouseMoveEvent(event);
    const QPointF scenePos = mapToScene(event->position().toPoint());
    const QPointF chartPos = m_chart->mapFromScene(scenePos);
    const AmortTable *table = m_chart->table();
    if (!table || !m_chart->plotArea().contains(chartPos)) {
        emit pointHovered(QString());
        return;
    }
    const QPointF value = m_chart->mapToValue(chartPos, m_chart->balanceSeries());
    emit pointHovered(AmortChartPointText(*table, AmortChartRowAt(*table, value.x())));
}

void AmortChartView::leaveEvent(QEvent *event)
{
    QChartView::leaveEvent(event);
    emit pointHovered(QString());
}

QByteArray ChartPicture(QChart *chart, QSize size, qreal ratio, const std::function<void()> &plot)
{
    QGraphicsScene scene;
    scene.addItem(chart); // the scene owns it
    chart->setGeometry(QRectF(QPointF(0, 0), size));
    // The chart lays itself out on events posted to it; without a view they are run here (only the chart's
    // and the scene's: the program's other pending events wait for its own loop), then the series are
    // plotted for the picture's own plot width.
    const auto settle = [&] {
        QCoreApplication::sendPostedEvents(chart);
        QCoreApplication::sendPostedEvents(&scene);
        if (chart->layout())
            chart->layout()->activate();
    };
    settle();
    if (plot) {
        plot();
        settle();
    }

    QImage image((QSizeF(size) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    scene.render(&painter, QRectF(QPointF(0, 0), size), QRectF(QPointF(0, 0), size));
    painter.end();

    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

QByteArray AmortChartPicture(const AmortTable &table, QSize size, qreal ratio, const AmortTable *plan)
{
    if (table.rowCount() <= 0 || size.isEmpty())
        return QByteArray();
    auto *chart = new AmortChart;
    chart->setTable(&table, plan);
    return ChartPicture(chart, size, ratio, [chart] { chart->replot(); });
}
