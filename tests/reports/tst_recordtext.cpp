/*
 * Checks that the text summary of one loan record shows each stored column as stored. A helper
 * writes a one-record loan file whose columns follow the field table's order. The test writes an
 * empty preferences file beside it, loads the book, moves to the record by its key and compares
 * RecordText's output with a fixed opening plus an ending that varies per row. It also checks that
 * building the text leaves the book on that record.
 */
#include "FieldDefs.h"
#include "LoanBook.h"
#include "ProgramValues.h"
#include "RecordText.h"
#include "Recordset.h"
#include "ScriptedUserServices.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A loan file of one record: the columns of the field table by name, the others empty.
QByteArray loanFile(const QMap<QString, QString> &values)
{
    FieldDefs defs;
    BuildFieldDefs(defs);
    // The record's key goes first, before the field columns, so moveTo can find it as "house".
    QStringList quoted {QStringLiteral("house")};
    for (int row = 1; row <= defs.count(); ++row)
        quoted
            << QString(values.value(defs.name(row))).replace(QStringLiteral("\r\n"), QStringLiteral("\\n"));
    // Two empty columns follow the field columns on the record line.
    quoted << QString() << QString();
    return "#CDBID: ZELK\r\n#FLDCNT: 23\r\n0x00000011,0x0000,\""
        + quoted.join(QStringLiteral("\",\"")).toLatin1() + "\"\r\n";
}

} // namespace

// The record summary: each line from the stored text of its column, exactly as stored.
class tst_RecordText : public QObject
{
    Q_OBJECT
private slots:
    void summary_data()
    {
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("balloon");
        QTest::addColumn<QString>("end");
        QTest::newRow("with a note of two lines")
            << "first line\r\nsecond line"
            << "5000.00"
            << "Balloon: 5000.00\r\nStart Date: 03/15/2011\r\nClosing Fees ($): 1500.00\r\nTax/yr: %1.25\r\n"
               "Ins/yr: 900.00\r\n\r\nNotes: first line\r\nsecond line\r\n\r\n";
        // An empty note drops the whole Notes block, while an empty balloon still prints its label
        // with nothing after it.
        QTest::newRow("no note, no balloon")
            << ""
            << ""
            << "Balloon: \r\nStart Date: 03/15/2011\r\nClosing Fees ($): 1500.00\r\nTax/yr: %1.25\r\n"
               "Ins/yr: 900.00\r\n\r\n";
    }
    void summary()
    {
        QFETCH(QString, note);
        QFETCH(QString, balloon);
        QFETCH(QString, end);
        QTemporaryDir dir;
        ScriptedUserServices ui;
        ProgramValues program;
        // File names are appended straight to DataPath, so it must end in a slash.
        program.DataPath = dir.path() + QLatin1Char('/');
        program.ui = &ui;
        QFile loans(program.DataPath + QStringLiteral("QuandrivolDB.cdb"));
        QVERIFY(loans.open(QIODevice::WriteOnly));
        loans.write(loanFile({{"Name", "House"},         {"Price", "200000.00"},
                              {"Down", "20.00"},         {"DownType", "(%)"},
                              {"Prin", "160000.00"},     {"APR", "6.500"},
                              {"USCAN", "US"},           {"Length", "30.00"},
                              {"LengthType", "(years)"}, {"Pmt", "1011.31"},
                              {"PmtType", "(monthly)"},  {"Balloon", balloon},
                              {"Date", "03/15/2011"},    {"Closing", "1500.00"},
                              {"ClosingType", "($)"},    {"Tax", "%1.25"},
                              {"Ins", "900.00"},         {"Points", "2.00"},
                              {"PMI", "%0.50"},          {"Note", note}}));
        loans.close();
        // The preferences file is created empty, so only the loan file supplies values.
        QFile prefs(program.DataPath + QStringLiteral("QuandrivolPrefs.cdb"));
        QVERIFY(prefs.open(QIODevice::WriteOnly));
        prefs.close();
        LoanBook book(program);
        book.load();
        // This must succeed before RecordText is called, since the summary reads the record the
        // book is on.
        QVERIFY(book.moveTo(QStringLiteral("house")));
        const QString text = RecordText(book.loans());
        // The opening is the same for every row; the rate line shows APR followed by USCAN in
        // brackets.
        const QString start
            = "Quandrivol: House\r\n\r\nSales Price: 200000.00\r\nAmount Down (%): 20.00\r\n"
              "Loan Amount: 160000.00\r\nInt Rate (APR) %: 6.500(US)\r\nLength (years): 30.00\r\n"
              "Payment - PITI (monthly): 1011.31\r\n";
        // Both sides go through visibleLineEnds, so they are compared in the same form.
        QCOMPARE(visibleLineEnds(text), visibleLineEnds(start + end));
        // Reading moved nothing.
        QCOMPARE(book.loans().text(QStringLiteral("Key")), QStringLiteral("house"));
    }
};

QTEST_GUILESS_MAIN(tst_RecordText)
#include "tst_recordtext.moc"
