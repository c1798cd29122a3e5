// The import into the loan book: the records it adds, the lines it skips, the lines it cannot add, the
// record limit, cancelling, a spreadsheet's file, and the round trip of every value the store can hold
// through export and import.
#include "AnsiCodec.h"
#include "AppError.h"
#include "ExportLines.h"
#include "ImportLines.h"
#include "LoanImport.h"
#include "TestBook.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTest>

namespace {

struct Run
{
    LoanImport::Outcome outcome;
    QList<int> counters;
    QStringList failures; // "line: description"
};

Run import(LoanBook &book, const QByteArray &bytes, const QStringList &fields, bool header = false,
           QChar DL = QLatin1Char(','))
{
    Run run;
    ImportFile file(bytes);
    LoanImport loanImport(book, fields, DL);
    LoanImport::Events events;
    events.started = [&run](int counter) { run.counters << counter; };
    events.failed = [&run](int line, const AppError &error) {
        run.failures << QString::number(line) + QStringLiteral(": ") + error.description();
    };
    run.outcome = loanImport.run(file, header, events);
    return run;
}

QStringList allFields(const FieldDefs &defs)
{
    QStringList captions;
    for (int row = 1; row <= defs.count(); ++row)
        captions << defs.caption(row);
    return captions;
}

} // namespace

class tst_LoanImport : public QObject
{
    Q_OBJECT
private slots:
    // Home,250 with Name and Sales Price: a new record, marked added, with a new record's identity.
    void addsRecord()
    {
        TestBook t;
        const Run run = import(*t.book, "Home,250\r\n", {"Name", "Sales Price"});
        QCOMPARE(run.outcome.added, 1);
        QCOMPARE(run.counters, QList<int> {1});
        const auto record = t.record("Home");
        QCOMPARE(record.value("Price"), QStringLiteral("250"));
        QCOMPARE(record.value("STATUS"), SyncStatus::StatusAdded);
        QCOMPARE(record.value("REC_ID"), SyncStatus::NewRecordId);
        QCOMPARE(record.value("Key"), QStringLiteral("home"));
        QCOMPARE(record.value("Down"), QString());
    }

    // Each name is made unique, the earlier records of the same import included; a number whose line
    // could not be added is given again.
    void uniqueNames()
    {
        TestBook t;
        t.add({{"Name", "Home"}});
        t.add({{"Name", "Home #3"}});
        const Run run = import(*t.book, "Home,1\r\nhome,2\r\nHome,\"3\nx\"\r\nHome,4\r\nOffice,5\r\nHome,6",
                               {"Name", "Sales Price"});
        QCOMPARE(run.outcome.failed, 1);
        QCOMPARE(t.record("Home #2").value("Price"), QStringLiteral("1"));
        QCOMPARE(t.record("home #4").value("Price"), QStringLiteral("2"));
        QCOMPARE(t.record("Home #5").value("Price"), QStringLiteral("4"));
        QCOMPARE(t.record("Office").value("Price"), QStringLiteral("5"));
        QCOMPARE(t.record("Home #6").value("Price"), QStringLiteral("6"));
        QCOMPARE(t.loans().recordCount(), 7);
        // The table is in its own order again afterwards.
        Recordset &table = t.loans();
        QCOMPARE(table.sort(), QStringLiteral("Key ASC"));
        QStringList keys;
        for (table.moveFirst(); !table.eof(); table.moveNext())
            keys << table.text(QStringLiteral("Key"));
        QCOMPARE(keys,
                 QStringList({"home", "home #2", "home #3", "home #4", "home #5", "home #6", "office"}));
    }

    // Values cut to their column's size, taken as text, ignored columns dropped, the later of a field chosen
    // twice kept.
    void valuesAsGiven()
    {
        TestBook t;
        const QString longName = QString(60, QLatin1Char('n'));
        import(*t.book, (longName + ",ten,skip,12345678901234,first,second").toLatin1(),
               {"Name", "Sales Price", LoanImport::IgnoreField, "Down Pmt", "Note", "Note"});
        const auto record = t.record(longName.left(50));
        QCOMPARE(record.value("Price"), QStringLiteral("ten"));
        QCOMPARE(record.value("Down"), QStringLiteral("12345678901"));
        QCOMPARE(record.value("Note"), QStringLiteral("second"));
    }

    // Blank lines make no record and no count; the header line is skipped even when it holds data, and is
    // one line even when blank.
    void skippedLines_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("header");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("blank lines") << QByteArray("a\r\n\r\n   \r\nb\r\n") << false
                                     << QStringList {"a", "b"};
        QTest::newRow("header with data") << QByteArray("a\r\nb\r\n") << true << QStringList {"b"};
        QTest::newRow("blank header") << QByteArray("\r\na\r\nb") << true << QStringList {"a", "b"};
        QTest::newRow("exported file")
            << QByteArray("Name,Sales Price,\r\na,1,\r\nb,2,\r\n") << true << QStringList {"a", "b"};
    }
    void skippedLines()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, header);
        QFETCH(QStringList, names);
        TestBook t;
        const Run run = import(*t.book, bytes, {"Name", "Sales Price"}, header);
        QCOMPARE(run.outcome.added, names.size());
        QCOMPARE(run.counters.size(), names.size());
        for (const QString &name : names)
            QVERIFY2(!t.record(name).isEmpty(), qPrintable(name));
        QVERIFY(t.record("Sales Price").isEmpty());
        QVERIFY(t.record("Name").isEmpty());
    }

    // A value the store cannot carry fails its line with the line and the field named; the others go in.
    void refusedValues()
    {
        TestBook t;
        const QByteArray bytes = "a,1\r\n\"b\nc\",2\r\n\"d\"\",\"\",x\",3\r\ne,4\r\n";
        const Run run = import(*t.book, bytes, {"Name", "Sales Price"});
        QCOMPARE(run.outcome.added, 2);
        QCOMPARE(run.outcome.failed, 2);
        QCOMPARE(run.counters, QList<int>({1, 2, 3, 4}));
        QCOMPARE(run.failures.size(), 2);
        QVERIFY2(run.failures.at(0).startsWith("2: Line 2 was not imported: The Name "),
                 qPrintable(run.failures.at(0)));
        QVERIFY2(run.failures.at(1).startsWith("4: Line 4 was not imported: The Name "),
                 qPrintable(run.failures.at(1)));
        QCOMPARE(t.loans().recordCount(), 2);
        QVERIFY(!t.record("a").isEmpty());
        QVERIFY(!t.record("e").isEmpty());
    }

    // A line of only delimiters has no name: refused as the editor refuses a blank name, not numbered.
    void blankName()
    {
        TestBook t;
        const Run run = import(*t.book, "a,1\r\n,,\r\n,5\r\nb,2\r\n", {"Name", "Sales Price"});
        QCOMPARE(run.outcome.added, 2);
        QCOMPARE(run.outcome.failed, 2);
        QCOMPARE(run.failures,
                 QStringList({"2: Line 2 was not imported: The Name cannot be blank.",
                              "3: Line 3 was not imported: The Name cannot be blank."}));
        QCOMPARE(t.loans().recordCount(), 2);
        QVERIFY(t.record(" #2").isEmpty());
    }

    // A line that cannot be split stops the import there, naming it; what came before stays.
    void unclosedQuoteStops()
    {
        TestBook t;
        const Run run = import(*t.book, "a,1\r\n\"b,2\r\nc,3\r\n", {"Name", "Sales Price"});
        QCOMPARE(run.outcome.stoppedAtLine, 2);
        QVERIFY2(run.outcome.stopReason.startsWith("Line 2:"), qPrintable(run.outcome.stopReason));
        QCOMPARE(run.outcome.added, 1);
        QCOMPARE(t.loans().recordCount(), 1);
        QVERIFY(!t.record("a").isEmpty());
    }

    // Cancelled: the import stops after the record it is at; the records added stay.
    void cancelled()
    {
        TestBook t;
        ImportFile file("a\r\nb\r\nc\r\nd\r\n");
        LoanImport loanImport(*t.book, {"Name"}, QLatin1Char(','));
        int records = 0;
        LoanImport::Events events;
        events.afterRecord = [&records] { ++records; };
        events.cancelled = [&records] { return records == 2; };
        const LoanImport::Outcome outcome = loanImport.run(file, false, events);
        QVERIFY(outcome.cancelled);
        QCOMPARE(outcome.added, 2);
        QCOMPARE(t.loans().recordCount(), 2);
        QVERIFY(!t.record("b").isEmpty());
        QVERIFY(t.record("c").isEmpty());
    }

    // A file as a spreadsheet writes it on Linux (LibreOffice Calc, Text CSV, UTF-8, the defaults: LF after
    // every line, only cells holding a comma, a double quote or a line break quoted, double quotes doubled,
    // numbers as the cells show them, no trailing comma), after a round trip of an export through the
    // spreadsheet: every field comes back as the file has it, the note's line breaks as CR LF.
    void spreadsheetFile()
    {
        QFile fixture(qEnvironmentVariable("QZ_FIXTURES") + QStringLiteral("/transfer/calc-linux.csv"));
        QVERIFY2(fixture.open(QIODevice::ReadOnly), qPrintable(fixture.fileName()));
        const QByteArray bytes = fixture.readAll();
        QVERIFY(!bytes.contains('\r'));
        TestBook t;
        const QStringList fields = allFields(t.book->fieldDefs());
        const Run run = import(*t.book, bytes, fields, true);
        QCOMPARE(run.failures, QStringList());
        QCOMPARE(run.outcome.added, 3);
        const QString cafe = QString::fromUtf8("Caf\xc3\xa9 \xc3\x89lan \xe2\x82\xac");
        const QHash<QString, QString> first = t.record(cafe);
        const QStringList expected = {
            cafe,
            "250000",
            "10",
            "(%)",
            "225000",
            "6.5%",
            "30",
            "(years)",
            "1422.15",
            "(monthly)",
            "",
            "01/15/2027",
            "3500",
            "($)",
            "2400",
            "900",
            QString::fromUtf8("First line, with a comma\r\nsecond \"quoted\" line\r\n\r\nafter a blank line "
                              "\xe2\x80\x93 \xc2\xbd"),
            "1",
            "(US)",
            "0.5"};
        const FieldDefs &defs = t.book->fieldDefs();
        for (int row = 1; row <= defs.count(); ++row)
            QCOMPARE(first.value(defs.name(row)), expected.at(row - 1));
        QCOMPARE(t.record(QStringLiteral("Smith, J.")).value("Price"), QStringLiteral("100"));
        QCOMPARE(t.record(QStringLiteral("Smith, J.")).value("Note"), QString());
        QCOMPARE(t.record(QStringLiteral("Barn \"B\"")).value("Price"), QStringLiteral("99"));
        QCOMPARE(t.record(QStringLiteral("Barn \"B\"")).value("Note"), QStringLiteral("one line"));
    }

    // The record limit: no record is started once the table shows more than the limit; the lines left are
    // counted without blank ones.
    void recordLimit()
    {
        TestBook t;
        for (int i = 0; i < LoanBook::MaxRecords - 2; ++i)
            t.add({{"Name", QStringLiteral("r%1").arg(i)}});
        const Run run = import(*t.book, "a\r\nb\r\nc\r\n\r\nd\r\n", {"Name"});
        QCOMPARE(run.outcome.added, 2);
        QVERIFY(run.outcome.stoppedAtLimit);
        QCOMPARE(run.outcome.linesLeft, 2);
        QCOMPARE(t.loans().recordCount(), LoanBook::MaxRecords);
        QVERIFY(t.record("c").isEmpty());
    }

    // Every value the store holds comes back unchanged through export and import, with either delimiter,
    // except a note's CR LF pairs, which the export removes.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("DL");
        QTest::newRow("comma") << ",";
        QTest::newRow("tab") << "\t";
    }
    void roundTrip()
    {
        QFETCH(QString, DL);
        QRandomGenerator random(20261214);
        TestBook from;
        const FieldDefs &defs = from.book->fieldDefs();
        Recordset &table = from.loans();
        QString alphabet = QStringLiteral("\"\",,, \t aZ9'*#.\\");
        QByteArray high;
        for (int byte = 128; byte < 256; ++byte)
            high += char(byte);
        alphabet += platform::AnsiCodec::decode(high);
        const auto randomText = [&](int size, bool note) {
            QString text;
            const int length = int(random.bounded(size + 1));
            for (int i = 0; i < length; ++i) {
                if (note && random.bounded(10) == 0)
                    text += QStringLiteral("\r\n");
                else
                    text += alphabet.at(random.bounded(int(alphabet.size())));
            }
            return text.left(size);
        };
        QList<QHash<QString, QString>> written;
        int refused = 0;
        while (written.size() < 300) {
            QHash<QString, QString> fields;
            for (int row = 1; row <= defs.count(); ++row) {
                const bool isName = defs.name(row) == QLatin1String("Name");
                QString value
                    = randomText(isName ? 40 : defs.size(row), defs.name(row) == QLatin1String("Note"));
                // A distinct start keeps the names apart, so that none is numbered.
                if (isName)
                    value = QStringLiteral("N%1 ").arg(written.size()) + value;
                if (!table.valueProblem(defs.name(row), value).isEmpty()) {
                    ++refused;
                    value.clear();
                }
                fields.insert(defs.name(row), value);
            }
            from.add(fields);
            written << fields;
        }
        QVERIFY(refused < 300 * 20 / 2); // most random values are ones the store holds

        const ColumnMap columns = BuildColumnMap(defs, table, allFields(defs));
        bool encoded = false;
        const QByteArray bytes
            = platform::AnsiCodec::encode(exportText(*from.book, columns, DL, nullptr), &encoded);
        QVERIFY(encoded);

        TestBook to;
        const Run run = import(*to.book, bytes, allFields(defs), true, DL.at(0));
        QCOMPARE(run.failures, QStringList());
        QCOMPARE(run.outcome.added, written.size());
        for (const auto &fields : std::as_const(written)) {
            const auto back = to.record(fields.value("Name"));
            QVERIFY2(!back.isEmpty(), qPrintable(fields.value("Name")));
            for (auto it = fields.begin(); it != fields.end(); ++it) {
                QString expected = it.value();
                expected.remove(QStringLiteral("\r\n"));
                QCOMPARE(back.value(it.key()), expected);
            }
        }
    }
};

QTEST_GUILESS_MAIN(tst_LoanImport)
#include "tst_loanimport.moc"
