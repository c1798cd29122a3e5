// The export's lines: quoting by delimiter, the header, the records in table order or as selected.
#include "AppError.h"
#include "ExportLines.h"
#include "TestBook.h"

#include <QTest>

class tst_ExportLines : public QObject
{
    Q_OBJECT
private slots:
    void value_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("DL");
        QTest::addColumn<QString>("written");
        // Each row is the value, the delimiter and the text appended for it: the value, quoted
        // when needed, then the delimiter.
        QTest::newRow("plain") << "Home"
                               << ","
                               << "Home,";
        QTest::newRow("empty") << ""
                               << ","
                               << ",";
        // Quoting depends on the delimiter actually used: the same comma-bearing value is left
        // bare when the delimiter is a tab.
        QTest::newRow("comma quoted") << "Smith, John"
                                      << ","
                                      << "\"Smith, John\",";
        QTest::newRow("comma with tab") << "Smith, John"
                                        << "\t"
                                        << "Smith, John\t";
        QTest::newRow("tab quoted") << "a\tb"
                                    << "\t"
                                    << "\"a\tb\"\t";
        // A quote alone does not cause quoting; inner quotes are doubled only once the value is
        // quoted for containing the delimiter.
        QTest::newRow("quote inside, no delimiter") << "5\" pipe"
                                                    << ","
                                                    << "5\" pipe,";
        QTest::newRow("quotes doubled when quoted") << "say \"hi\", ok"
                                                    << ","
                                                    << "\"say \"\"hi\"\", ok\",";
        QTest::newRow("leading quote quoted") << "\"big\" house"
                                              << "\t"
                                              << "\"\"\"big\"\" house\"\t";
        // Only CR LF pairs are removed; a lone CR or LF is kept, as the next row shows.
        QTest::newRow("CR LF removed") << "line 1\r\nline 2\r\n"
                                       << ","
                                       << "line 1line 2,";
        QTest::newRow("lone CR and LF stay") << "a\rb\nc"
                                             << ","
                                             << "a\rb\nc,";
        // The letter delimiter is found regardless of case: "BOX" holds X, so under "x" it is
        // quoted.
        QTest::newRow("letter delimiter, other case") << "BOX"
                                                      << "x"
                                                      << "\"BOX\"x";
        QTest::newRow("letter delimiter, same case") << "Mix"
                                                     << "x"
                                                     << "\"Mix\"x";
        QTest::newRow("letter delimiter absent") << "Home"
                                                 << "x"
                                                 << "Homex";
        // With an empty delimiter a non-empty value is quoted and nothing follows it; an empty
        // value adds nothing at all.
        QTest::newRow("empty delimiter") << "Home"
                                         << ""
                                         << "\"Home\"";
        QTest::newRow("empty delimiter, empty value") << ""
                                                      << ""
                                                      << "";
        // A longer delimiter is searched for as a whole string inside the value.
        QTest::newRow("longer delimiter") << "a||b"
                                          << "||"
                                          << "\"a||b\"||";
    }
    void value()
    {
        QFETCH(QString, value);
        QFETCH(QString, DL);
        QFETCH(QString, written);
        // The prefix shows that the value is appended to line rather than replacing it.
        QString line = QStringLiteral("start:");
        appendExportValue(line, value, DL);
        QCOMPARE(line, QStringLiteral("start:") + written);
    }

    // The header and a record line for Name and Sales Price, each ending with the delimiter.
    void headerAndLine()
    {
        TestBook t;
        // Note is not among the requested captions, so it is absent from the header and the line;
        // Price appears under the caption Sales Price.
        t.add({{"Name", "Home, sweet"}, {"Price", "250,000.00"}, {"Note", "x"}});
        const ColumnMap columns = BuildColumnMap(t.book->fieldDefs(), t.loans(), {"Name", "Sales Price"});
        QCOMPARE(exportHeader(columns, ","), QStringLiteral("Name,Sales Price,"));
        // doExport writes the current record, so the cursor must be on one.
        t.loans().moveFirst();
        QCOMPARE(doExport(t.loans(), columns, ","), QStringLiteral("\"Home, sweet\",\"250,000.00\","));
        QCOMPARE(doExport(t.loans(), columns, "\t"), QStringLiteral("Home, sweet\t250,000.00\t"));
    }

    // All records: the table's view in its order, deleted ones hidden; selected: in the order given.
    void recordsInOrder()
    {
        TestBook t;
        t.add({{"Name", "b"}});
        // The deleted record must not appear, and "a" comes before "b" although added after it, so
        // the order is the view's, not insertion order.
        t.add({{"Name", "gone"}}, SyncStatus::StatusDeleted);
        t.add({{"Name", "a"}});
        const ColumnMap columns = BuildColumnMap(t.book->fieldDefs(), t.loans(), {"Name"});
        QList<int> counts;
        const QString all = exportText(*t.book, columns, ",", nullptr, [&counts](int n) { counts << n; });
        // Header first, every line ending in CR LF.
        QCOMPARE(all, QStringLiteral("Name,\r\na,\r\nb,\r\n"));
        // The progress callback gets 1 and 2: one call per record written, none for the hidden
        // deleted one.
        QCOMPARE(counts, QList<int>({1, 2}));
        const QStringList keys {"b", "a", "b"};
        // Selected keys are written in the given order, and a repeated key is written again.
        QCOMPARE(exportText(*t.book, columns, ",", &keys), QStringLiteral("Name,\r\nb,\r\na,\r\nb,\r\n"));
    }

    void failures_data()
    {
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("unknown caption") << QStringList {"Name", "Colour"} << QStringList {"a"};
        QTest::newRow("field count row") << QStringList {"20"} << QStringList {"a"};
        QTest::newRow("101 columns") << QStringList(101, "Name") << QStringList {"a"};
        // Each row has to raise AppError: an unknown caption, the caption "20", more than 100
        // columns, or a key with no record.
        QTest::newRow("key not found") << QStringList {"Name"} << QStringList {"a", "zzz"};
    }
    void failures()
    {
        QFETCH(QStringList, captions);
        QFETCH(QStringList, keys);
        TestBook t;
        t.add({{"Name", "a"}});
        // Both calls sit inside the block, since a row may fail while building the map or while
        // exporting.
        QVERIFY_THROWS_EXCEPTION(AppError, {
            const ColumnMap columns = BuildColumnMap(t.book->fieldDefs(), t.loans(), captions);
            exportText(*t.book, columns, ",", &keys);
        });
    }

    void hundredColumns()
    {
        TestBook t;
        t.add({{"Name", "a"}});
        const ColumnMap columns = BuildColumnMap(t.book->fieldDefs(), t.loans(), QStringList(100, "Name"));
        // 100 columns, even with the same caption repeated, are accepted, whereas 101 fail above;
        // the record line repeats "a," once per column.
        QCOMPARE(exportText(*t.book, columns, ",", nullptr).count(QLatin1String("a,")), 100);
    }
};

QTEST_GUILESS_MAIN(tst_ExportLines)
#include "tst_exportlines.moc"
