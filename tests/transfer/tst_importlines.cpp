// The import's lines: where a line ends, blank lines, and how a line is split into values.
#include "AppError.h"
#include "ImportLines.h"

#include <QBuffer>
#include <QTest>

class tst_ImportLines : public QObject
{
    Q_OBJECT
private slots:
    void split_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("DL");
        QTest::addColumn<int>("n");
        QTest::addColumn<QStringList>("values");
        QTest::newRow("two values") << "Home,250"
                                    << "," << 2 << QStringList {"Home", "250"};
        QTest::newRow("trailing delimiter") << "Home,250,"
                                            << "," << 2 << QStringList {"Home", "250"};
        QTest::newRow("header row") << "Name,Sales Price,"
                                    << "," << 3 << QStringList {"Name", "Sales Price", ""};
        QTest::newRow("fewer values") << "Home"
                                      << "," << 3 << QStringList {"Home", "", ""};
        QTest::newRow("more values") << "a,b,c,d"
                                     << "," << 2 << QStringList {"a", "b"};
        QTest::newRow("blanks kept") << " a , b "
                                     << "," << 2 << QStringList {" a ", " b "};
        QTest::newRow("quoted with doubled quotes and comma")
            << "\"say \"\"hi\"\", ok\",next"
            << "," << 2 << QStringList {"say \"hi\", ok", "next"};
        QTest::newRow("quoted at the end of the line") << "x,\"a,b\""
                                                       << "," << 2 << QStringList {"x", "a,b"};
        QTest::newRow("empty quoted first value") << "\"\",Home"
                                                  << "," << 2 << QStringList {"", "Home"};
        QTest::newRow("only a quote, quoted") << "\"\"\"\","
                                              << "," << 1 << QStringList {"\""};
        QTest::newRow("lone quote inside a quoted value") << "\"5\" pipe, big\",x"
                                                          << "," << 2 << QStringList {"5\" pipe, big", "x"};
        QTest::newRow("quote inside a plain value") << "5\" pipe,x"
                                                    << "," << 2 << QStringList {"5\" pipe", "x"};
        QTest::newRow("tab") << "a,b\tc"
                             << "\t" << 2 << QStringList {"a,b", "c"};
        QTest::newRow("tab, quoted") << "\"a\tb\"\"\"\tc\t"
                                     << "\t" << 2 << QStringList {"a\tb\"", "c"};
        QTest::newRow("lone LF inside") << "a\nb,c"
                                        << "," << 2 << QStringList {"a\nb", "c"};
        QTest::newRow("only a tab") << "\t"
                                    << "\t" << 2 << QStringList {"", ""};
    }
    void split()
    {
        QFETCH(QString, line);
        QFETCH(QString, DL);
        QFETCH(int, n);
        QFETCH(QStringList, values);
        QStringList read {"left", "over"};
        QVERIFY(splitImportLine(line, read, n, DL.at(0), 1));
        QCOMPARE(read, values);
    }

    void blankLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::newRow("empty") << "";
        QTest::newRow("spaces") << "   ";
    }
    void blankLines()
    {
        QFETCH(QString, line);
        QStringList values {"kept"};
        QVERIFY(!splitImportLine(line, values, 2, QLatin1Char(','), 1));
        QCOMPARE(values, QStringList {"kept"});
    }

    // An opening quote that never closes: the failure names the line.
    void unclosedQuote_data()
    {
        QTest::addColumn<QString>("line");
        QTest::newRow("no closing quote") << "\"Home,250";
        QTest::newRow("doubled quote at the end") << "x,\"Home\"\"";
    }
    void unclosedQuote()
    {
        QFETCH(QString, line);
        QStringList values;
        try {
            splitImportLine(line, values, 2, QLatin1Char(','), 7);
            QFAIL("no failure");
        } catch (const AppError &error) {
            QVERIFY2(error.description().startsWith(QLatin1String("Line 7:")),
                     qPrintable(error.description()));
        }
    }

    // A line ends at CR or CR LF; a lone LF stays in its line; bytes 128-255 are the code page's characters.
    void fileLines()
    {
        QBuffer device;
        device.setData("a,1\r\nb\n2\rc\xe9,3\r\n\r\n   \r\nlast");
        QVERIFY(device.open(QIODevice::ReadOnly));
        ImportFile file = ImportFile::read(device);
        QStringList lines;
        QList<int> numbers;
        while (!file.atEnd()) {
            lines << file.nextLine().toString();
            numbers << file.lineNumber();
        }
        QCOMPARE(lines, QStringList({"a,1", "b\n2", QString::fromUtf8("c\xc3\xa9,3"), "", "   ", "last"}));
        QCOMPARE(numbers, QList<int>({1, 2, 3, 4, 5, 6}));
        QCOMPARE(firstImportLine("one\ntwo\r\nthree"), QStringLiteral("one\ntwo"));
    }

    // The header skip reads one line even at the end of an empty file.
    void readPastEnd()
    {
        ImportFile file {QByteArray()};
        QVERIFY(file.atEnd());
        QStringList values;
        QVERIFY(!ReadImportLine(file, values, 1, QLatin1Char(',')));
    }
};

QTEST_GUILESS_MAIN(tst_ImportLines)
#include "tst_importlines.moc"
