#include "AppError.h"
#include "LoanBook.h"
#include "ProgramValues.h"
#include "ReportBuilder.h"
#include "ReportDocument.h"
#include "ScriptedUserServices.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QTemporaryDir>
#include <QTest>

using reports::ReportDocument;

namespace {

// A loan record line with its key and name and a price; the other fields empty.
QByteArray loanLine(const char *key, const char *name, const char *price)
{
    QByteArray line = QByteArray("0x00000011,0x0000,\"") + key + "\",\"" + name + "\",\"" + price + '"';
    for (int i = 0; i < 20; ++i)
        line += ",\"\"";
    return line + "\r\n";
}

// A loan record line with its key and the given fields (by internal name), the others empty.
QByteArray recordLine(const char *key, const QMap<QString, QString> &fields)
{
    static const char *const names[]
        = {"Name",       "Price", "Down",    "DownType", "Prin",  "APR",     "Length",
           "LengthType", "Pmt",   "PmtType", "Balloon",  "Date",  "Closing", "ClosingType",
           "Tax",        "Ins",   "Note",    "Points",   "USCAN", "PMI"};
    QByteArray line = QByteArray("0x00000011,0x0000,\"") + key + '"';
    for (const char *name : names)
        line += ",\"" + fields.value(QLatin1String(name)).toLatin1() + '"';
    return line + ",\"\",\"\"\r\n";
}

// Everything a document shows, page by page, as text.
QStringList pageTexts(const ReportDocument &document)
{
    QStringList pages;
    for (int page = 1; page <= document.pageCount(); ++page) {
        QStringList lines;
        for (const ReportDocument::TextItem &item : document.pageTextItems(page))
            lines << item.text;
        pages << lines.join(QLatin1Char('\n'));
    }
    return pages;
}

} // namespace

// DoDocument: the reports built from the loan book by the print choices.
class tst_ReportBuilder : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> m_dir;
    ScriptedUserServices m_ui;
    ProgramValues m_program;
    std::unique_ptr<LoanBook> m_book;

    ReportSource source() { return ReportSource {*m_book, m_program, {}, {}, nullptr, QDate(2026, 12, 13)}; }
    // The amortization report of amort, its pages' texts one after another.
    QString amortizationPages(const AmortReportSource &amort)
    {
        m_program.PrintRange = 4;
        m_program.PrintFormat = 4;
        ReportDocument document;
        ReportSource from = source();
        from.amort = &amort;
        DoDocument(document, from);
        return pageTexts(document).join('\n');
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_program = ProgramValues();
        m_program.DataPath = m_dir->path() + QLatin1Char('/');
        m_program.ui = &m_ui;
        QFile loans(m_program.DataPath + QStringLiteral("QuandrivolDB.cdb"));
        QVERIFY(loans.open(QIODevice::WriteOnly));
        loans.write("#CDBID: ZELK\r\n" + loanLine("a", "Alpha", "100.00") + loanLine("b", "Beta", "200.00")
                    + loanLine("c", "Gamma", "300.00"));
        loans.close();
        QFile prefs(m_program.DataPath + QStringLiteral("QuandrivolPrefs.cdb"));
        QVERIFY(prefs.open(QIODevice::WriteOnly));
        prefs.close();
        m_book = std::make_unique<LoanBook>(m_program);
        m_book->load();
    }

    // Three records with a page each: two forced breaks, none before the first; without, one page and the
    // underscore rule after every block.
    void detailedReport()
    {
        m_program.PrintRange = 0;
        m_program.PrintFormat = 0;
        m_program.PrintNewPage = true;
        ReportDocument document;
        ReportSource from = source();
        DoDocument(document, from);
        QStringList pages = pageTexts(document);
        QCOMPARE(pages.size(), 3);
        QVERIFY(pages[0].contains("Quandrivol Detailed Report"));
        QVERIFY(pages[0].contains("Quandrivol: Alpha"));
        QVERIFY(pages[1].contains("Quandrivol: Beta"));
        QVERIFY(pages[2].contains("Quandrivol: Gamma"));
        QCOMPARE(document.pageLineText(2),
                 QStringLiteral("Quandrivol Zuza|")
                     + QLocale().toString(QDate(2026, 12, 13), QLocale::ShortFormat)
                     + QStringLiteral("|Page 2"));

        m_program.PrintNewPage = false;
        DoDocument(document, from);
        pages = pageTexts(document);
        QCOMPARE(pages.size(), 1);
        QCOMPARE(pages[0].count(QString(31, QLatin1Char('_'))), 3);
    }

    // Three columns on a usable width of 10000 twips are 3333 twips each; a row per record in the table's
    // order; the selected range prints the selected records only.
    void listReport()
    {
        // 644 by 792 points less one inch each side: 10000 twips across.
        const QPageLayout layout(QPageSize(QSizeF(644, 792), QPageSize::Point), QPageLayout::Portrait,
                                 QMarginsF(72, 72, 72, 72), QPageLayout::Point);
        ReportDocument document(layout);
        m_program.PrintRange = 1;
        m_program.PrintFormat = 1;
        ReportSource from = source();
        from.columns.captions = {"Name", "sales price", "Name"};
        from.selectedKeys = {"c", "a"};
        DoDocument(document, from);
        const QString page = pageTexts(document).join('\n');
        QVERIFY(page.contains("Quandrivol List Report"));
        QVERIFY(page.indexOf("Gamma") < page.indexOf("Alpha"));
        QVERIFY(page.contains("300.00"));
        QVERIFY(!page.contains("Beta"));
        const QByteArray rtf = document.toRtf();
        for (const char *edge : {"\\cellx3333", "\\cellx6666", "\\cellx9999"})
            QVERIFY2(rtf.contains(edge), edge);

        // Nothing selected: the title and the header row only.
        from.selectedKeys.clear();
        DoDocument(document, from);
        const QString empty = pageTexts(document).join('\n');
        QVERIFY(empty.contains("sales price"));
        QVERIFY(!empty.contains("Alpha"));
    }

    // A row taller than a page (a 1000-character note in a nine-column list) goes on over the pages it
    // needs: every word of the note is printed once, in order, and nothing lies below the bottom margin.
    void listRowTallerThanAPage()
    {
        QStringList words;
        for (int i = 1; words.join(' ').size() < 990; ++i)
            words << QStringLiteral("word%1").arg(i, 4, 10, QLatin1Char('0'));
        QFile loans(m_program.DataPath + QStringLiteral("QuandrivolDB.cdb"));
        QVERIFY(loans.open(QIODevice::WriteOnly));
        loans.write(
            "#CDBID: ZELK\r\n"
            + recordLine("long", {{"Name", "Long note"}, {"Price", "250000.00"}, {"Note", words.join(' ')}})
            + loanLine("z", "Zeta", "100.00"));
        loans.close();
        m_book = std::make_unique<LoanBook>(m_program);
        m_book->load();

        ReportDocument document;
        m_program.PrintRange = 0;
        m_program.PrintFormat = 1;
        ReportSource from = source();
        from.columns.captions = {"Name",   "Sales Price", "Down Pmt",   "Loan Amt", "Rate (APR)",
                                 "Length", "Payment",     "Start Date", "Note"};
        DoDocument(document, from);
        QVERIFY(document.pageCount() >= 3);
        const double bottom = document.pageHeight() - document.bottomMargin();
        QStringList printed;
        for (int page = 1; page <= document.pageCount(); ++page) {
            for (const ReportDocument::TextItem &item : document.pageTextItems(page)) {
                QVERIFY2(item.rect.bottom() <= bottom + 0.5,
                         qPrintable(QStringLiteral("%1 on page %2 ends at %3 below %4")
                                        .arg(item.text)
                                        .arg(page)
                                        .arg(item.rect.bottom())
                                        .arg(bottom)));
                if (item.text.startsWith("word"))
                    printed << item.text.split(' ');
            }
        }
        QCOMPARE(printed, words);
        QVERIFY(pageTexts(document).constLast().contains("Zeta"));
    }

    // Numbers and dates are never broken inside a narrow column: with twelve columns an even share is too
    // narrow for 100000.00 and 03/15/2011, so their columns get the width they need and the table still
    // fits the page.
    void narrowColumnsKeepNumbersWhole()
    {
        QFile loans(m_program.DataPath + QStringLiteral("QuandrivolDB.cdb"));
        QVERIFY(loans.open(QIODevice::WriteOnly));
        loans.write("#CDBID: ZELK\r\n"
                    + recordLine("h",
                                 {{"Name", "House"},
                                  {"Price", "100000.00"},
                                  {"Down", "20000.00"},
                                  {"Prin", "80000.00"},
                                  {"APR", "6.5"},
                                  {"Pmt", "505.65"},
                                  {"Date", "03/15/2011"},
                                  {"Note", "a note with several words in it"}}));
        loans.close();
        m_book = std::make_unique<LoanBook>(m_program);
        m_book->load();

        ReportDocument document;
        m_program.PrintRange = 0;
        m_program.PrintFormat = 1;
        ReportSource from = source();
        from.columns.captions = {"Name",    "Sales Price", "Down Pmt", "Loan Amt",    "Rate (APR)", "Length",
                                 "Payment", "Start Date",  "Note",     "Balloon Pmt", "Tax",        "PMI"};
        DoDocument(document, from);
        QStringList texts;
        const double right = document.pageWidth() - document.rightMargin();
        for (const ReportDocument::TextItem &item : document.pageTextItems(1)) {
            texts << item.text;
            QVERIFY2(item.rect.right() <= right + 0.5, qPrintable(item.text));
        }
        for (const char *whole : {"100000.00", "20000.00", "80000.00", "03/15/2011", "505.65"})
            QVERIFY2(texts.contains(QLatin1String(whole)), qPrintable(texts.join(" | ")));
    }

    // A selected key that is no record and a list without columns are failures of the build, reported with
    // its context; the document keeps what was built.
    void failuresNameTheBuild_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("key not found") << 0 << QStringList() << QStringList {"a", "gone"};
        QTest::newRow("no column") << 1 << QStringList() << QStringList {"a"};
        QTest::newRow("no such field") << 1 << QStringList {"Colour"} << QStringList {"a"};
    }
    void failuresNameTheBuild()
    {
        QFETCH(int, format);
        QFETCH(QStringList, columns);
        QFETCH(QStringList, keys);
        m_program.PrintRange = 1;
        m_program.PrintFormat = format;
        ReportDocument document;
        ReportSource from = source();
        from.columns.captions = columns;
        from.selectedKeys = keys;
        try {
            DoDocument(document, from);
            QFAIL("the build did not fail");
        } catch (const ContextError &error) {
            QCOMPARE(error.context(), QStringLiteral("building the print document"));
        }
        QVERIFY(pageTexts(document).join('\n').contains("Quandrivol"));
    }

    // The amortization report: the window's texts, then its grid from the title row on.
    void amortizationReport()
    {
        AmortReportSource amort;
        amort.Price = "160000.00";
        amort.Prin = "128000.00";
        amort.CloseFees = "1500.00";
        amort.rows = {{"Pmt #", "M.YY ", "Prin ", "Int  ", "Tot Prin ", "Tot Int "},
                      {"1", "4.2011", "300.00", "640.00", "300.00", "640.00"}};
        const QString page = amortizationPages(amort);
        QVERIFY(page.contains("Quandrivol Amortization Report"));
        QVERIFY(page.contains("Sales Price: 160000.00"));
        QVERIFY(page.contains("Fees: 1500.00"));
        QVERIFY(page.contains("Amortization Table..."));
        QVERIFY(page.indexOf("Tot Int") < page.indexOf("640.00"));
        QVERIFY(!page.contains("Extra Payments"));
    }

    // With extra payments, their block follows the closing estimate, before the table; without them there
    // is none (amortizationReport).
    void amortizationReportWithExtras()
    {
        AmortReportSource amort;
        amort.CloseFees = "1500.00";
        amort.rows = {{"Pmt #", "M.YY ", "Prin ", "Int  ", "Tot Prin ", "Tot Int "},
                      {"1", "4.2011", "400.00", "640.00", "400.00", "640.00"}};
        amort.extras = {{"Extra Each Payment", "100.00 from payment 1"}, {"Payoff", "9.2034 (283 payments)"}};
        const QString page = amortizationPages(amort);
        const qsizetype fees = page.indexOf("Fees: 1500.00");
        const qsizetype block = page.indexOf("Extra Payments...");
        const qsizetype first = page.indexOf("Extra Each Payment: 100.00 from payment 1");
        const qsizetype payoff = page.indexOf("Payoff: 9.2034 (283 payments)");
        const qsizetype table = page.indexOf("Amortization Table...");
        QVERIFY2(fees >= 0 && fees < block && block < first && first < payoff && payoff < table,
                 qPrintable(page));
    }

    // The window's chart is asked for on the page's usable width, half as high but no higher than half the
    // usable page, and stands between the closing estimate and the table; when it has nothing to draw the
    // report is as it was without it.
    void amortizationChart_data()
    {
        QTest::addColumn<bool>("drawn");
        QTest::addColumn<bool>("landscape");
        QTest::newRow("Letter") << true << false;
        QTest::newRow("A4 landscape") << true << true;
        QTest::newRow("nothing to draw") << false << false;
    }
    void amortizationChart()
    {
        QFETCH(bool, drawn);
        QFETCH(bool, landscape);
        AmortReportSource amort;
        amort.CloseFees = "1500.00";
        amort.rows = {{"Pmt #", "M.YY ", "Prin ", "Int  ", "Tot Prin ", "Tot Int "},
                      {"1", "4.2011", "300.00", "640.00", "300.00", "640.00"}};
        m_program.PrintRange = 4;
        m_program.PrintFormat = 4;
        const QPageLayout layout = landscape
            ? QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(36, 36, 36, 36))
            : QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(72, 72, 72, 72));
        ReportDocument without(layout);
        ReportSource from = source();
        from.amort = &amort;
        DoDocument(without, from);

        QSize asked;
        amort.chartPicture = [&](int width, int height) {
            asked = QSize(width, height);
            if (!drawn)
                return QByteArray();
            QImage image(40, 20, QImage::Format_RGB32);
            image.fill(Qt::blue);
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            return png;
        };
        ReportDocument document(layout);
        DoDocument(document, from);
        const int usable = document.pageWidth() - document.leftMargin() - document.rightMargin();
        const int high = document.pageHeight() - document.topMargin() - document.bottomMargin();
        // Letter portrait: 9360 by 4680 twips; A4 landscape: held to half its usable height.
        QCOMPARE(asked, QSize(usable, std::min(usable / 2, high / 2)));
        if (!drawn) {
            QVERIFY(document.pagePictures(1).empty());
            QCOMPARE(pageTexts(document), pageTexts(without));
            return;
        }
        QCOMPARE(document.pagePictures(1).size(), size_t(1));
        const QRectF box = document.pagePictures(1).front();
        QCOMPARE(box.size(), QSizeF(asked));
        double fees = -1, table = -1;
        int tablePage = 0;
        for (int page = 1; page <= document.pageCount(); ++page) {
            for (const ReportDocument::TextItem &item : document.pageTextItems(page)) {
                if (item.text == QLatin1String("Fees: 1500.00") && page == 1)
                    fees = item.rect.bottom();
                if (item.text == QLatin1String("Amortization Table...") && !tablePage) {
                    table = item.rect.top();
                    tablePage = page;
                }
            }
        }
        QVERIFY(fees >= 0 && fees <= box.top());
        QVERIFY(tablePage > 1 || (tablePage == 1 && table >= box.bottom()));
    }
};

QTEST_MAIN(tst_ReportBuilder)
#include "tst_reportbuilder.moc"
