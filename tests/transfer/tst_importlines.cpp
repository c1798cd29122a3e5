// The import's lines: the character set, where a line ends, a value over several lines, blank lines, how a
// line is split into values, and files that are no text.
#include "AppError.h"
#include "ImportLines.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QTest>

class tst_ImportLines : public QObject
{
    Q_OBJECT
private slots:
    // Each row gives a line, the delimiter as a one-character string, the number of values wanted
    // and the expected list; the rows show that the result always has exactly n entries: extra
    // values are dropped and missing ones become empty strings.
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
        // With n = 3, the trailing comma yields an empty third value, while in the row above it
        // adds nothing once n = 2 is reached.
        QTest::newRow("header row") << "Name,Sales Price,"
                                    << "," << 3 << QStringList {"Name", "Sales Price", ""};
        QTest::newRow("fewer values") << "Home"
                                      << "," << 3 << QStringList {"Home", "", ""};
        QTest::newRow("more values") << "a,b,c,d"
                                     << "," << 2 << QStringList {"a", "b"};
        // Spaces around values are kept; splitting trims nothing.
        QTest::newRow("blanks kept") << " a , b "
                                     << "," << 2 << QStringList {" a ", " b "};
        // Inside quotes a doubled quote becomes one quote and the comma stays in the value: "say
        // ""hi"", ok" gives say "hi", ok.
        QTest::newRow("quoted with doubled quotes and comma")
            << "\"say \"\"hi\"\", ok\",next"
            << "," << 2 << QStringList {"say \"hi\", ok", "next"};
        QTest::newRow("quoted at the end of the line") << "x,\"a,b\""
                                                       << "," << 2 << QStringList {"x", "a,b"};
        QTest::newRow("empty quoted first value") << "\"\",Home"
                                                  << "," << 2 << QStringList {"", "Home"};
        // The four quotes are one quoted value holding one doubled quote, so the result is a
        // single quote; the comma after it ends the only value wanted.
        QTest::newRow("only a quote, quoted") << "\"\"\"\","
                                              << "," << 1 << QStringList {"\""};
        // A quote followed by a space instead of the delimiter does not close the value; it is
        // kept, and the value closes at the quote just before the comma.
        QTest::newRow("lone quote inside a quoted value") << "\"5\" pipe, big\",x"
                                                          << "," << 2 << QStringList {"5\" pipe, big", "x"};
        // A quote inside an unquoted value is an ordinary character.
        QTest::newRow("quote inside a plain value") << "5\" pipe,x"
                                                    << "," << 2 << QStringList {"5\" pipe", "x"};
        // With a tab as delimiter the comma is plain text.
        QTest::newRow("tab") << "a,b\tc"
                             << "\t" << 2 << QStringList {"a,b", "c"};
        QTest::newRow("tab, quoted") << "\"a\tb\"\"\"\tc\t"
                                     << "\t" << 2 << QStringList {"a\tb\"", "c"};
        // A lone LF in a line given to splitImportLine is kept as text; splitting alone does not
        // end a line there.
        QTest::newRow("lone LF inside") << "a\nb,c"
                                        << "," << 2 << QStringList {"a\nb", "c"};
        // A lone delimiter is not a blank line: it gives two empty values and returns true, unlike
        // the rows of blankLines.
        QTest::newRow("only a tab") << "\t"
                                    << "\t" << 2 << QStringList {"", ""};
    }
    void split()
    {
        QFETCH(QString, line);
        QFETCH(QString, DL);
        QFETCH(int, n);
        QFETCH(QStringList, values);
        // The list starts filled so the comparison shows the old contents are replaced, not
        // appended to.
        QStringList read {"left", "over"};
        // DL.at(0) turns the one-character column into the delimiter; the last argument is the
        // line number that a failure names, as unclosedQuote shows with 7.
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
        // An empty or space-only line returns false and leaves the list untouched, so a caller can
        // skip it without losing earlier values.
        QVERIFY(!splitImportLine(line, values, 2, QLatin1Char(','), 1));
        QCOMPARE(values, QStringList {"kept"});
    }

    // An opening quote that never closes: the failure names the line.
    void unclosedQuote_data()
    {
        QTest::addColumn<QString>("line");
        QTest::newRow("no closing quote") << "\"Home,250";
        // The final doubled quote is an escaped quote, so the value opened before Home never
        // closes.
        QTest::newRow("doubled quote at the end") << "x,\"Home\"\"";
    }
    void unclosedQuote()
    {
        QFETCH(QString, line);
        QStringList values;
        try {
            splitImportLine(line, values, 2, QLatin1Char(','), 7);
            // Reached only if splitImportLine returned instead of throwing.
            QFAIL("no failure");
        } catch (const AppError &error) {
            QVERIFY2(error.description().startsWith(QLatin1String("Line 7:")),
                     qPrintable(error.description()));
        }
    }

    // A line ends at LF, CR LF or a lone CR; bytes 128-255 that are no UTF-8 are the code page's characters.
    void fileLines()
    {
        QBuffer device;
        device.setData("a,1\r\nb\n2\rc\xe9,3\r\n\r\n   \r\nlast");
        QVERIFY(device.open(QIODevice::ReadOnly));
        ImportFile file = ImportFile::read(device);
        QCOMPARE(file.encoding(), ImportEncoding::CodePage);
        QStringList lines;
        QList<int> numbers;
        while (!file.atEnd()) {
            lines << file.nextLine().toString();
            // lineNumber read after nextLine is the number of the line just returned.
            numbers << file.lineNumber();
        }
        // The code-page byte is expected as the same character written here in UTF-8.
        QCOMPARE(lines, QStringList({"a,1", "b", "2", QString::fromUtf8("c\xc3\xa9,3"), "", "   ", "last"}));
        QCOMPARE(numbers, QList<int>({1, 2, 3, 4, 5, 6, 7}));
        // firstImportLine stops at the first line end, whether LF or lone CR.
        QCOMPARE(firstImportLine("one\ntwo\r\nthree"), QStringLiteral("one"));
        QCOMPARE(firstImportLine("one\rtwo"), QStringLiteral("one"));
    }

    // UTF-8 with its mark, or valid UTF-8 beyond ASCII, is read as UTF-8; anything else as the code page.
    void encodings_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("utf8");
        // The code-page row expects this same text, so its bytes must map to these characters.
        const QString cafe = QString::fromUtf8("Caf\xc3\xa9 \xc3\x89lan \xe2\x82\xac");
        QTest::newRow("UTF-8 with its mark") << QByteArray("\xef\xbb\xbf"
                                                           "Caf\xc3\xa9 \xc3\x89lan \xe2\x82\xac")
                                             << cafe << true;
        QTest::newRow("UTF-8 without a mark")
            << QByteArray("Caf\xc3\xa9 \xc3\x89lan \xe2\x82\xac") << cafe << true;
        // The mark alone selects UTF-8 even before pure ASCII, and it is not part of the text.
        QTest::newRow("mark before ASCII")
            << QByteArray("\xef\xbb\xbfName,") << QStringLiteral("Name,") << true;
        QTest::newRow("code page") << QByteArray("Caf\xe9 \xc9lan \x80") << cafe << false;
        // Pure ASCII without a mark is reported as CodePage, since UTF-8 is chosen only for a mark
        // or valid bytes beyond ASCII.
        QTest::newRow("ASCII") << QByteArray("Home,250") << QStringLiteral("Home,250") << false;
        // A lead byte with its continuation missing makes the whole file invalid UTF-8, so the
        // lone byte is read as a code-page character.
        QTest::newRow("UTF-8 cut inside its last character")
            << QByteArray("Caf\xc3") << QString::fromUtf8("Caf\xc3\x83") << false;
    }
    void encodings()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(bool, utf8);
        ImportFile file(bytes);
        QCOMPARE(file.encoding(), utf8 ? ImportEncoding::Utf8 : ImportEncoding::CodePage);
        QCOMPARE(file.nextLine().toString(), text);
        // firstImportLine must decode the same bytes exactly as ImportFile does.
        QCOMPARE(firstImportLine(bytes + "\nmore"), text);
    }

    // The sample reads only the start of a file, which may end inside a UTF-8 character.
    void sampleOfACutStart()
    {
        // Unlike the cut file above, a sample ending inside a character drops the partial bytes
        // and still reads as UTF-8.
        QCOMPARE(firstImportLine("Caf\xc3\xa9 \xe2\x82"), QString::fromUtf8("Caf\xc3\xa9 "));
    }

    // A file that is not text: a spreadsheet's archive, NUL characters, random bytes.
    void notText_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        // The length is given because the bytes hold NULs, which would otherwise end the array at
        // the first one; the same holds for the next row.
        QTest::newRow("zip (.ods)") << QByteArray("PK\x03\x04\x14\x00\x00\x08", 8) << "compressed archive";
        QTest::newRow("NUL near the start") << QByteArray("Name,\r\n\x00\x01x", 10) << "NUL";
        // 300 KiB is divisible by 4, so fillRange with size / 4 words fills every byte; the fixed
        // seed 23 makes the bytes the same on every run.
        QByteArray random(300 * 1024, Qt::Uninitialized);
        QRandomGenerator generator(23);
        generator.fillRange(reinterpret_cast<quint32 *>(random.data()), random.size() / 4);
        QTest::newRow("random bytes") << random << "NUL";
        // Text starting with PK but without the archive's following bytes is still text.
        QTest::newRow("text") << QByteArray("PK,1\r\nCaf\xc3\xa9\n") << QString();
        // An empty file is not refused.
        QTest::newRow("empty") << QByteArray() << QString();
    }
    void notText()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        const QString why = notTextReason(bytes);
        // An empty reason requires no refusal at all; otherwise the reason need only appear within
        // the message.
        if (reason.isEmpty())
            QCOMPARE(why, QString());
        else
            QVERIFY2(why.contains(reason), qPrintable(why));
    }

    // A double-quoted value runs on over line ends, as a spreadsheet writes a cell of several lines; inside
    // it each line end becomes CR LF. The record is numbered by its first line.
    void recordsOverLineEnds_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("DL");
        QTest::addColumn<QList<QStringList>>("records");
        QTest::addColumn<QList<int>>("lines");
        QTest::newRow("LF in a cell")
            << QByteArray("a,\"one\ntwo\",b\nc,d\n") << ","
            << QList<QStringList> {{"a", "one\r\ntwo", "b"}, {"c", "d", ""}} << QList<int> {1, 3};
        QTest::newRow("CR LF, lone CR, three lines")
            << QByteArray("\"x\r\ny\rz\",1\r\nq,2") << ","
            << QList<QStringList> {{"x\r\ny\r\nz", "1", ""}, {"q", "2", ""}} << QList<int> {1, 4};
        // The doubled quote just before the LF is an escaped quote, so the value stays open across
        // the break.
        QTest::newRow("doubled quote at a line end")
            << QByteArray("\"say \"\"hi\"\"\nthere\",1\n") << ","
            << QList<QStringList> {{"say \"hi\"\r\nthere", "1", ""}} << QList<int> {1};
        QTest::newRow("quote closing at the line end")
            << QByteArray("a,\"b,c\"\nd\n") << "," << QList<QStringList> {{"a", "b,c", ""}, {"d", "", ""}}
            << QList<int> {1, 2};
        QTest::newRow("plain value with a quote stays on its line")
            << QByteArray("5\" pipe,x\ny\n") << ","
            << QList<QStringList> {{"5\" pipe", "x", ""}, {"y", "", ""}} << QList<int> {1, 2};
        QTest::newRow("tab") << QByteArray("a\t\"one\ntwo\"\n") << "\t"
                             << QList<QStringList> {{"a", "one\r\ntwo", ""}} << QList<int> {1};
        QTest::newRow("cell beyond the chosen values")
            << QByteArray("a,b,c,\"d\ne\"\nf\n") << "," << QList<QStringList> {{"a", "b", "c"}, {"f", "", ""}}
            << QList<int> {1, 3};
    }
    void recordsOverLineEnds()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, DL);
        QFETCH(QList<QStringList>, records);
        QFETCH(QList<int>, lines);
        ImportFile file(bytes);
        QList<QStringList> read;
        QList<int> numbers;
        QStringList values;
        while (!file.atEnd()) {
            if (ReadImportLine(file, values, 3, DL.at(0))) {
                read << values;
                // After a record of several lines, lineNumber gives its first line.
                numbers << file.lineNumber();
            }
        }
        QCOMPARE(read, records);
        QCOMPARE(numbers, lines);
    }

    // A quoted value still open at the end of the file, also one beyond the values imported: refused,
    // naming the line where it opened and the value.
    void quoteOpenToTheEnd_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::newRow("an imported value") << QByteArray("a,1\n\"b,2\nc,3\n")
                                           << "Line 2: the double quote that "
                                              "opens value 1 is never closed";
        QTest::newRow("beyond the imported values")
            << QByteArray("a,1\nb,2,\"x\nc,3\n")
            << "Line 2: the double quote that opens value 3 is never closed";
    }
    void quoteOpenToTheEnd()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        ImportFile file(bytes);
        QStringList values;
        // The first line reads normally; only the second opens the unclosed quote.
        QVERIFY(ReadImportLine(file, values, 2, QLatin1Char(',')));
        try {
            ReadImportLine(file, values, 2, QLatin1Char(','));
            QFAIL("no failure");
        } catch (const AppError &error) {
            QVERIFY2(error.description().startsWith(message), qPrintable(error.description()));
        }
        // After the failure the number is still the line where the quote opened, and the file has
        // been read to its end.
        QCOMPARE(file.lineNumber(), 2);
        QVERIFY(file.atEnd());
    }

    // The header skip reads one line even at the end of an empty file.
    void readPastEnd()
    {
        // An empty file is at its end from the start, yet ReadImportLine may still be called and
        // returns false instead of failing.
        ImportFile file {QByteArray()};
        QVERIFY(file.atEnd());
        QStringList values;
        QVERIFY(!ReadImportLine(file, values, 1, QLatin1Char(',')));
    }
};

// No GUI application is created; only the core event loop is used.
QTEST_GUILESS_MAIN(tst_ImportLines)
#include "tst_importlines.moc"
