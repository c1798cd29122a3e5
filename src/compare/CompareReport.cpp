/*
 * Writes a Comparison into a report document: the title, a table with one row per figure, the
 * legend and, when one is drawn, the chart. Each document call that reports success through a flag
 * goes through check, which turns a false result into an AppError carrying the document's error
 * text. The catch then wraps any failure in a ContextError.
 */
#include "CompareReport.h"

#include "AppError.h"
#include "ProgramValues.h"
#include "ReportBuilder.h"
#include "ReportDocument.h"

#include <algorithm>

namespace {

const QString CrLf = QStringLiteral("\r\n");

void check(bool done, const QString &error)
{
    if (!done)
        throw AppError(ErrorNumber::InvalidProcedureCall, error);
}

} // namespace

void buildComparisonReport(reports::ReportDocument &document, const Comparison &comparison,
                           const std::function<QByteArray(int widthTwips, int heightTwips)> &chartPicture,
                           const QDate &today)
{
    try {
        startReport(document, Product::Name + QStringLiteral(" Scenario Comparison"), today);

        const int usable = document.pageWidth() - document.leftMargin() - document.rightMargin();
        const int count = int(comparison.names.size());
        // The figures' names keep their width; the scenarios share the rest and may shrink.
        const double labelWidth
            = std::min(usable / 3.0, document.cellWidth(QStringLiteral("Closing Estimate Total")));
        // Example: 9000 usable twips with a label width of 2500 and three scenarios gives each
        // scenario column about 2166.7 twips.
        const double columnWidth = count > 0 ? (usable - labelWidth) / count : 0;
        // The format holds the label width and then one width for each scenario, each written with
        // one decimal.
        QString format = QStringLiteral("<") + QString::number(labelWidth, 'f', 1);
        for (int s = 0; s < count; ++s)
            format += QStringLiteral("|*>") + QString::number(columnWidth, 'f', 1);
        format += QLatin1Char('~');

        QString error;
        QStringList header {QString()};
        for (int s = 0; s < count; ++s)
            header << comparison.names.at(s) + (s == 0 ? QStringLiteral(" (reference)") : QString());
        // After the title text the first row starts a table and is its bold first row: the names, taken
        // as they are (a name may hold "|").
        check(document.addTableRow(format, header, &error), error);
        bool first = true;
        for (const ComparisonRow &row : comparison.rows) {
            QStringList cells {row.label};
            for (int s = 0; s < count; ++s) {
                const QString problem = comparison.problems.at(s);
                // A scenario with a problem shows its problem text in the first figure row and
                // blank cells in the rows below.
                cells << (problem.isEmpty() ? comparisonCellText(row, s) : first ? problem : QString());
            }
            check(document.addTableRow(format, cells, &error), error);
            first = false;
        }
        document.addText(CrLf + BestLegend + CrLf);

        if (chartPicture) {
            // The chart is half the usable width high, or half the printable page height when that
            // is smaller.
            const int height = std::min(
                usable / 2, (document.pageHeight() - document.topMargin() - document.bottomMargin()) / 2);
            const QByteArray picture = chartPicture(usable, height);
            // Empty bytes from chartPicture leave the report without a chart and without the extra
            // line break.
            if (!picture.isEmpty()) {
                document.addText(CrLf);
                check(document.addPicture(picture, usable, height, &error), error);
            }
        }
    } catch (...) {
        throw ContextError(QStringLiteral("building the print document"), AppError::current());
    }
}
