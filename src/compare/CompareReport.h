#pragma once

#include "ScenarioComparison.h"

#include <QByteArray>
#include <QDate>

#include <functional>

namespace reports {
class ReportDocument;
}

// The printed comparison: the page line and title of the program's reports, the table of figures (one
// column per scenario, differences and best marks as the window shows them), the legend and the chart.
// chartPicture draws the chart for a box of the given size in twips (empty bytes: no chart). A failure
// throws a ContextError with "building the print document"; the document keeps what was built.
void buildComparisonReport(reports::ReportDocument &document, const Comparison &comparison,
                           const std::function<QByteArray(int widthTwips, int heightTwips)> &chartPicture,
                           const QDate &today = QDate::currentDate());
