// Edit > Compare Scenarios... through the real main window: the figures are those of each record's own
// amortization window, the selection's limits, a pending edit kept, print and copy.
#include "../mainwindow/MainFixture.h"
#include "CompareChart.h"
#include "RecordLoanFields.h"
#include "WhenModal.h"
#include "frmCompare.h"
#include "frmPrint.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineSeries>
#include <QListWidget>
#include <QTableView>
#include <QTableWidget>

namespace {

// Builds the named record fields of one loan; the length unit and payment frequency are wrapped in
// parentheses, and the date, taxes, insurance, points and closing costs are the same for every
// loan, so the scenarios differ only in the arguments.
QMap<QString, QString> loanFields(const QString &price, const QString &down, const QString &rate,
                                  const QString &basis, const QString &length, const QString &unit,
                                  const QString &frequency, const QString &payment)
{
    return {{"Price", price},
            {"Down", down},
            {"APR", rate},
            {"USCAN", basis},
            {"Length", length},
            {"LengthType", "(" + unit + ")"},
            {"PmtType", "(" + frequency + ")"},
            {"Pmt", payment},
            {"DownType", "($)"},
            {"Date", "03/15/2026"},
            {"Tax", "2400"},
            {"Ins", "%0.5"},
            {"Points", "1"},
            {"Closing", "1500"}};
}

// Finds the button by its object name inside the given window, not the main window, so it can
// reach the comparison window's and the print preview's own buttons.
void click(QWidget *window, const char *button)
{
    QTest::mouseClick(window->findChild<QAbstractButton *>(QLatin1String(button)), Qt::LeftButton);
}

// Gives an empty string for a cell with no item, so reading a cell covered by a span does not
// dereference null.
QString cellText(QTableWidget *table, int row, int column)
{
    const QTableWidgetItem *item = table->item(row, column);
    return item ? item->text() : QString();
}

// Matches the vertical header text, so rows are found by their figure label; every row must have a
// header item; -1 when no label matches.
int rowOf(QTableWidget *table, const QString &label)
{
    for (int r = 0; r < table->rowCount(); ++r) {
        if (table->verticalHeaderItem(r)->text() == label)
            return r;
    }
    return -1;
}

} // namespace

// Drives the comparison through the main window built by MainFixture, reading each modal window
// from a callback registered before the action that opens it.
class tst_MainCompare : public QObject
{
    Q_OBJECT
private:
    // Made anew in init and dropped in cleanup, so each test starts from its own data folder
    // holding the same four records.
    std::unique_ptr<MainFixture> f;

    QListWidget *list() const { return f->control<QListWidget>("lstAll"); }

    // Clears first, so a selection left by an earlier setCurrentRow does not add to the given
    // rows.
    void selectRows(const QList<int> &rows)
    {
        list()->clearSelection();
        for (int row : rows)
            list()->item(row)->setSelected(true);
    }

    // The comparison window is modal, so a whenModal callback must be registered before this call
    // or the call does not return.
    void compare() { f->main->findChild<QAction *>("mnuCompare")->trigger(); }

    // What the record's own amortization window shows: its labels by name and its number of rows.
    QMap<QString, QString> amortizationOf(int row)
    {
        list()->setCurrentRow(row); // selects the row alone and shows its record
        QMap<QString, QString> shown;
        // Registered before the click, because exec of the amortization window blocks; closing it
        // from the callback lets the click return.
        whenModal<QDialog>([&](QDialog *window) {
            for (const char *label : {"lblPrice", "lblPrin", "lblAPR", "lblLength", "lblTotPmt", "lblTotInt",
                                      "lblPmtTot", "lblPmtPI", "lblCloseTot", "lblCloseDown"})
                shown[label] = window->findChild<QLabel *>(label)->text();
            // The schedule table's row count is the number of payments, for example 360 for the
            // thirty-year monthly loan; it is checked against "Number of Payments".
            shown["rows"] = QString::number(window->findChild<QTableView *>()->model()->rowCount());
            window->close();
        });
        f->click("cmdAmort");
        return shown;
    }

private slots:
    void init()
    {
        // Row 0 is thirty years with its payment given, row 1 fifteen years with none, row 2
        // Canadian weekly over 1560 weeks, and row 3 has no price or down payment, so it cannot be
        // computed.
        f = std::make_unique<MainFixture>();
        f->writeLoans(
            {MainFixture::loanLine(
                 "0x00000001", "0x0000", "a thirty", "A thirty",
                 loanFields("250000", "50000", "6", "US", "30", "years", "monthly", "1599.10")),
             MainFixture::loanLine("0x00000002", "0x0000", "b fifteen", "B fifteen",
                                   loanFields("250000", "50000", "5.25", "US", "15", "years", "monthly", "")),
             MainFixture::loanLine(
                 "0x00000003", "0x0000", "c weekly", "C weekly",
                 loanFields("250000", "70000", "6.1", "CAN", "1560", "weeks", "weekly", "300")),
             MainFixture::loanLine("0x00000004", "0x0000", "d missing", "D missing",
                                   loanFields("", "", "6", "US", "30", "years", "monthly", "1000"))});
        // QVERIFY in init aborts the test when start-up fails, before any control is looked up.
        QVERIFY(f->start());
    }
    void cleanup()
    {
        // Closes the window, answering any unsaved-changes question, and checks that every
        // scripted message was consumed, including those expected in selectionLimits.
        if (f)
            f->finish();
        f.reset();
    }

    // The editor's lists hold exactly the entries the record fields of a comparison know.
    void listsAreTheEditors()
    {
        // Each key is a combo box's object name and each value its entries; the comparison is by
        // order as well as by text.
        for (auto it = RecordLoanFields::listEntries().cbegin(); it != RecordLoanFields::listEntries().cend();
             ++it) {
            auto *combo = f->control<QComboBox>(qPrintable(it.key()));
            QStringList items;
            for (int i = 0; i < combo->count(); ++i)
                items << combo->itemText(i);
            QCOMPARE(items, it.value());
        }
    }

    // Every figure of a computed scenario is the one its amortization window shows; the scenario without a
    // price says why across its column; the chart has a line for each computed scenario.
    void figuresAreTheAmortizationWindows()
    {
        // The fifteen-year loan has no payment: computed in the editor first, then saved.
        list()->setCurrentRow(1);
        // Computes the missing payment, then saves it, because the comparison reads saved records;
        // isEditing being false confirms the save.
        f->click("cmdPmtCalc");
        f->click("cmdNewSave");
        QVERIFY(!f->main->isEditing());
        QList<QMap<QString, QString>> windows;
        // Only rows 0 to 2 have figures; row 3 is checked through its reason instead.
        for (int row = 0; row < 3; ++row)
            windows << amortizationOf(row);

        selectRows({0, 1, 2, 3});
        bool opened = false, span = false, interestBold = false, noteShown = true, copied = false;
        QStringList mismatches, interestCells;
        QString headings, reason, thirdLine;
        qsizetype lines = 0;
        int columns = 0;
        // Results are kept in locals and checked after compare(), because a failing QVERIFY inside
        // the lambda would return only from the lambda.
        whenModal<frmCompare>([&](frmCompare *window) {
            opened = true;
            QTableWidget *table = window->table();
            columns = table->columnCount();
            // Keeps the text before the first space, so "1135.58 (-63.52) *" gives "1135.58".
            const auto figure = [&](const QString &label, int column) {
                // The figure without its difference and mark.
                return cellText(table, rowOf(table, label), column).section(QLatin1Char(' '), 0, 0);
            };
            const QMap<QString, QString> rowsToLabels = {{"Sales Price", "lblPrice"},
                                                         {"Loan Amount", "lblPrin"},
                                                         {"Payment (PITI)", "lblPmtTot"},
                                                         {"P & I", "lblPmtPI"},
                                                         {"Total of Payments", "lblTotPmt"},
                                                         {"Total Interest", "lblTotInt"},
                                                         {"Closing Estimate Total", "lblCloseTot"},
                                                         {"Amount Down", "lblCloseDown"},
                                                         {"Rate", "lblAPR"},
                                                         {"Length", "lblLength"}};
            for (int s = 0; s < 3; ++s) {
                for (auto it = rowsToLabels.cbegin(); it != rowsToLabels.cend(); ++it) {
                    const QString shown = windows.at(s).value(it.value());
                    // An empty label in the amortization window counts as "0.00" in the
                    // comparison.
                    if (figure(it.key(), s) != (shown.isEmpty() ? QStringLiteral("0.00") : shown))
                        mismatches << QStringLiteral("%1 of %2: %3 against %4")
                                          .arg(it.key())
                                          .arg(s)
                                          .arg(figure(it.key(), s), shown);
                }
                if (figure("Number of Payments", s) != windows.at(s).value("rows"))
                    mismatches << QStringLiteral("payments of %1").arg(s);
            }
            headings = table->horizontalHeaderItem(0)->text();
            // The column of the record without a price is one cell spanning every row, which holds
            // the reason.
            span = table->rowSpan(0, 3) == table->rowCount();
            reason = cellText(table, 0, 3);
            // Three lines for four columns: the scenario without figures gets no line, so the
            // third line belongs to row 2.
            lines = window->chart()->lines().size();
            thirdLine
                = window->chart()->lines().value(2) ? window->chart()->lines().at(2)->name() : QString();
            // The fifteen-year loan pays the least interest and is marked so.
            const int interest = rowOf(table, "Total Interest");
            // Column 0 is the reference, the thirty-year loan, and column 1 is the fifteen-year
            // loan; only the latter may end with the best mark " *".
            interestCells = {cellText(table, interest, 0), cellText(table, interest, 1)};
            interestBold = table->item(interest, 1)->font().bold();
            noteShown = !window->note()->isHidden();
            click(window, "cmdCopy");
            // The scripted clipboard must hold exactly the text comparisonText builds from the
            // comparison shown.
            copied = f->ui.clipboard == comparisonText(window->comparison());
            // Rejecting ends the modal loop, so compare() returns to the checks below.
            window->reject();
        });
        compare();
        QVERIFY(opened);
        QCOMPARE(columns, 4);
        QVERIFY2(mismatches.isEmpty(), qPrintable(mismatches.join(QLatin1Char('\n'))));
        QCOMPARE(headings, QStringLiteral("A thirty\n(reference)"));
        QVERIFY(span);
        QVERIFY2(reason.contains(QStringLiteral("Price must be greater than 0.")), qPrintable(reason));
        QCOMPARE(lines, 3);
        QCOMPARE(thirdLine, QStringLiteral("C weekly"));
        QVERIFY2(interestCells.at(1).endsWith(QStringLiteral(" *")) && !interestCells.at(0).endsWith(" *"),
                 qPrintable(interestCells.join(" | ")));
        QVERIFY(interestBold);
        QVERIFY(!noteShown);
        QVERIFY(copied);
    }

    // One scenario, or none, is refused with a message that says how to select; nothing opens.
    void selectionLimits()
    {
        // Passes with one selected row and with none; the count in the message follows the
        // selection size.
        for (const QList<int> &rows : {QList<int> {0}, QList<int> {}}) {
            selectRows(rows);
            f->ui.expectMessage(
                QStringLiteral("Please select from 2 to 6 loan scenarios in the list to compare "
                               "them (%1 selected).\r\n\r\nHold down Ctrl and click a "
                               "scenario to add it to the selection.")
                    .arg(rows.size()),
                QStringLiteral("Compare Scenarios"), platform::MsgButtons::OK,
                platform::MsgIcon::Information);
            // No frmCompare callback is registered, and cleanup checks that the scripted message
            // was shown on each pass.
            compare();
        }
    }

    // A pending edit of a compared record stays in the editor, in edit mode; the window says its column
    // shows the saved record.
    void aPendingEditIsKept()
    {
        selectRows({0, 2});
        // Makes row 0 current without touching the selection, so both rows stay selected while its
        // record shows in the editor.
        list()->setCurrentRow(0, QItemSelectionModel::Current);
        QCOMPARE(f->main->editor().text("txtName"), QStringLiteral("A thirty"));
        // Typing a new price puts the editor in edit mode, which the comparison must leave as it
        // is.
        f->type("txtPrice", "260000");
        QVERIFY(f->main->isEditing());
        QString note, price;
        whenModal<frmCompare>([&](frmCompare *window) {
            note = window->note()->text();
            price = cellText(window->table(), 0, 0);
            window->reject();
        });
        compare();
        QCOMPARE(note,
                 QStringLiteral("\"A thirty\" has changes that are not saved: its column shows the saved "
                                "scenario."));
        // Row 0, column 0 is the reference's Sales Price: the saved 250000, not the typed 260000.
        QCOMPARE(price, QStringLiteral("250000.00"));
        QVERIFY(f->main->isEditing());
        QCOMPARE(f->main->editor().text("txtPrice"), QStringLiteral("260000"));
    }

    // Print opens the program's preview of the comparison: the names, the figures and the chart.
    void printsThroughThePreview()
    {
        selectRows({0, 2});
        QString shown;
        int pictures = 0;
        whenModal<frmCompare>([&](frmCompare *window) {
            // The preview opens modally from inside the comparison window, so its callback is
            // registered there before cmdPrint is clicked; cancelling it and then rejecting the
            // comparison unwinds both loops.
            whenModal<frmPrint>([&](frmPrint *preview) {
                const reports::ReportDocument &document = preview->document();
                // Pages are numbered from 1.
                for (int page = 1; page <= document.pageCount(); ++page) {
                    for (const auto &item : document.pageTextItems(page))
                        shown += item.text + QLatin1Char('\n');
                    pictures += int(document.pagePictures(page).size());
                }
                click(preview, "cmdCancel");
                window->reject();
            });
            click(window, "cmdPrint");
        });
        compare();
        QVERIFY2(shown.contains("Quandrivol Scenario Comparison"), qPrintable(shown));
        QVERIFY2(shown.contains("A thirty (reference)") && shown.contains("C weekly"), qPrintable(shown));
        QVERIFY2(shown.contains("Total Interest"), qPrintable(shown));
        // The report's only picture is the chart.
        QCOMPARE(pictures, 1);
        // Printing through the preview also leaves the report file in the data folder.
        QVERIFY(QFile::exists(f->dataPath + "report.rtf"));
    }
};

// Runs every private slot as a test, with init before each one and cleanup after it.
QTEST_MAIN(tst_MainCompare)
#include "tst_maincompare.moc"
