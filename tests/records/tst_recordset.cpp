#include "AppError.h"
#include "Recordset.h"

#include <QTest>

#include <memory>

namespace {

using Type = Recordset::FieldType;

// A table shaped like the two data tables: the status, two sort columns and a number.
std::unique_ptr<Recordset> makeTable()
{
    auto rs = std::make_unique<Recordset>();
    rs->appendField(QStringLiteral("STATUS"), Type::FixedText, 6);
    rs->appendField(QStringLiteral("Key"), Type::Text, 20);
    rs->appendField(QStringLiteral("Name"), Type::Text, 20);
    rs->appendField(QStringLiteral("PrefsNum1"), Type::Single, 4);
    rs->open();
    return rs;
}

// Adds "status:key:name" records in order.
void add(Recordset &rs, const QStringList &records)
{
    for (const QString &record : records) {
        const QStringList parts = record.split(QLatin1Char(':'));
        rs.addNew();
        rs.setValue(QStringLiteral("STATUS"), parts.at(0));
        rs.setValue(QStringLiteral("Key"), parts.at(1));
        rs.setValue(QStringLiteral("Name"), parts.at(2));
        rs.update();
    }
}

// The view from the first record, as "key:name" texts.
QStringList walk(Recordset &rs)
{
    QStringList seen;
    if (rs.recordCount() == 0)
        return seen;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        seen.append(rs.value(1).toString() + QLatin1Char(':') + rs.value(2).toString());
    return seen;
}

int errorNumberOf(const std::function<void()> &operation)
{
    try {
        operation();
    } catch (const AppError &e) {
        return e.number();
    }
    return 0;
}

const QString Deleted = QStringLiteral("STATUS <> '0x0002'");

} // namespace

class tst_Recordset : public QObject
{
    Q_OBJECT
private slots:
    void columnsByNameInAnyCaseOrPosition()
    {
        auto rs = makeTable();
        QCOMPARE(rs->fieldCount(), 4);
        QCOMPARE(rs->fieldIndex(QStringLiteral("status")), 0);
        QCOMPARE(rs->fieldIndex(QStringLiteral("KEY")), 1);
        QCOMPARE(rs->fieldIndex(QStringLiteral("Other")), -1);
        rs->addNew();
        rs->setValue(QStringLiteral("name"), QStringLiteral("Bob"));
        QCOMPARE(rs->value(2).toString(), QStringLiteral("Bob"));
        QCOMPARE(rs->value(QStringLiteral("NAME")).toString(), QStringLiteral("Bob"));
        QCOMPARE(errorNumberOf([&] { rs->value(QStringLiteral("Other")); }), RecordsetError::ItemNotFound);
        QCOMPARE(errorNumberOf([&] { rs->value(7); }), RecordsetError::ItemNotFound);
        QCOMPARE(errorNumberOf([&] { rs->appendField(QStringLiteral("Late"), Type::Text, 5); }),
                 RecordsetError::NotAllowed);
    }

    void unsetValuesReadAsEmpty()
    {
        auto rs = makeTable();
        rs->addNew();
        QVERIFY(rs->value(QStringLiteral("Key")).toString().isEmpty());
        QCOMPARE(rs->value(QStringLiteral("PrefsNum1")).toString(), QString());
        QVERIFY(!rs->value(QStringLiteral("PrefsNum1")).isValid());
        rs->setValue(QStringLiteral("PrefsNum1"), QStringLiteral(" 7.4 "));
        QCOMPARE(rs->value(QStringLiteral("PrefsNum1")).toFloat(), 7.4f);
        rs->setValue(QStringLiteral("PrefsNum1"), QString());
        QVERIFY(!rs->value(QStringLiteral("PrefsNum1")).isValid());
    }

    void refusedValuesChangeNothing_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("text over its size")
            << "Key" << QVariant(QString(21, QLatin1Char('k')))
            << "The Key cannot be saved because it is longer than 20 characters.";
        QTest::newRow("fixed text over its size")
            << "STATUS" << QVariant(QStringLiteral("0x00020"))
            << "The STATUS cannot be saved because it is longer than 6 characters.";
        QTest::newRow("number that is none") << "PrefsNum1" << QVariant(QStringLiteral("seven"))
                                             << "The PrefsNum1 cannot be saved because it is not a number.";
        QTest::newRow("number out of range")
            << "PrefsNum1" << QVariant(1e39)
            << "The PrefsNum1 cannot be saved because it is not a number it can hold.";
        QTest::newRow("refused by the table's check")
            << "Name" << QVariant(QStringLiteral("a\",\"b")) << "no quote-comma-quote in Name";
    }
    void refusedValuesChangeNothing()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(QString, message);
        auto rs = makeTable();
        rs->setValueCheck([&](int c, QStringView text) {
            return text.contains(QLatin1String("\",\""))
                ? QStringLiteral("no quote-comma-quote in ") + rs->fieldName(c)
                : QString();
        });
        rs->addNew();
        rs->setValue(column, QStringLiteral("1"));
        QCOMPARE(rs->valueProblem(column, value), message);
        try {
            rs->setValue(column, value);
            QFAIL("the value was stored");
        } catch (const AppError &e) {
            QCOMPARE(e.number(), RecordsetError::ValueRefused);
            QCOMPARE(e.description(), message);
        }
        QCOMPARE(rs->value(column).toString(), QStringLiteral("1"));
        // The largest value that fits is taken.
        rs->setValue(QStringLiteral("Key"), QString(20, QLatin1Char('k')));
        QCOMPARE(rs->value(QStringLiteral("Key")).toString().size(), 20);
    }

    // A record keeps its texts together: values set in any order, growing or shrinking, stay apart.
    void valuesSetInAnyOrderStayApart()
    {
        auto rs = makeTable();
        rs->addNew();
        const QStringList order {"Name", "STATUS", "Name", "Key", "STATUS", "Key", "Name"};
        const QStringList texts {"Lake cabin", "0x0008", "", "a much longer key", "0x4", "k", "Boat"};
        QHash<QString, QString> expected;
        for (qsizetype i = 0; i < order.size(); ++i) {
            rs->setValue(order.at(i), texts.at(i));
            expected[order.at(i)] = texts.at(i);
            for (auto it = expected.cbegin(); it != expected.cend(); ++it)
                QCOMPARE(rs->value(it.key()).toString(), it.value());
        }
        // A value taken from the record itself.
        rs->setText(rs->fieldIndex(QStringLiteral("Name")),
                    rs->textView(rs->fieldIndex(QStringLiteral("Key"))));
        QCOMPARE(rs->value(QStringLiteral("Name")).toString(), QStringLiteral("k"));
        QCOMPARE(rs->value(QStringLiteral("STATUS")).toString(), QStringLiteral("0x4"));
    }

    void emptyTable()
    {
        auto rs = makeTable();
        QCOMPARE(rs->recordCount(), 0);
        QVERIFY(rs->eof());
        QCOMPARE(errorNumberOf([&] { rs->moveFirst(); }), RecordsetError::NoCurrentRecord);
        QCOMPARE(errorNumberOf([&] { rs->value(0); }), RecordsetError::NoCurrentRecord);
        rs->find(QStringLiteral("Key = 'a'"));
        QVERIFY(rs->eof());
        Recordset closed;
        closed.appendField(QStringLiteral("Key"), Type::Text, 5);
        QCOMPARE(errorNumberOf([&] { closed.addNew(); }), RecordsetError::NotAllowed);
    }

    void sortsOrderAllRecordsAndLaterOnes_data()
    {
        QTest::addColumn<QString>("sort");
        QTest::addColumn<QStringList>("expected");
        // Added in this order: b:Zed, a:Bob, B:Amy, a:Al, then c:Cy after the sort is set.
        QTest::newRow("none: order of addition")
            << "" << QStringList {"b:Zed", "a:Bob", "B:Amy", "a:Al", "c:Cy"};
        QTest::newRow("Key ASC: case ignored, ties by addition")
            << "Key ASC" << QStringList {"a:Bob", "a:Al", "b:Zed", "B:Amy", "c:Cy"};
        QTest::newRow("Key ASC, Name ASC")
            << "Key ASC, Name ASC" << QStringList {"a:Al", "a:Bob", "B:Amy", "b:Zed", "c:Cy"};
        QTest::newRow("descending") << "key desc" << QStringList {"c:Cy", "b:Zed", "B:Amy", "a:Bob", "a:Al"};
    }
    void sortsOrderAllRecordsAndLaterOnes()
    {
        QFETCH(QString, sort);
        QFETCH(QStringList, expected);
        auto rs = makeTable();
        add(*rs, {"0x0000:b:Zed", "0x0000:a:Bob", "0x0000:B:Amy", "0x0000:a:Al"});
        rs->setSort(sort);
        QCOMPARE(rs->sort(), sort);
        add(*rs, {"0x0008:c:Cy"});
        QCOMPARE(walk(*rs), expected);
        // The sort stays in force when the filter changes.
        rs->setFilter(Deleted);
        rs->setFilter(QString());
        QCOMPARE(walk(*rs), expected);
    }

    void filterHidesAndIsRestorable()
    {
        auto rs = makeTable();
        rs->setSort(QStringLiteral("Key ASC"));
        add(*rs, {"0x0000:c:C", "0x0002:b:B", "0x0008:a:A", ":d:D"});
        QCOMPARE(rs->recordCount(), 4);
        rs->setFilter(Deleted);
        QCOMPARE(rs->filter(), Deleted);
        QCOMPARE(rs->recordCount(), 3);
        QCOMPARE(walk(*rs), QStringList({"a:A", "c:C", "d:D"}));
        const QString remembered = rs->filter();
        rs->setFilter(QString());
        QCOMPARE(rs->recordCount(), 4);
        rs->setFilter(remembered);
        QCOMPARE(walk(*rs), QStringList({"a:A", "c:C", "d:D"}));
    }

    void unsupportedCriteriaFail_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("sort");
        QTest::newRow("unknown column") << "Other <> 'x'"
                                        << "Other = 'x'"
                                        << "Other ASC";
        QTest::newRow("number column") << "PrefsNum1 = '1'"
                                       << "PrefsNum1 = '1'"
                                       << "PrefsNum1 ASC";
        QTest::newRow("operator") << "Key > 'x'"
                                  << "Key <> 'x'"
                                  << "Key UP";
        QTest::newRow("unquoted") << "Key = x"
                                  << "Key like x"
                                  << "Key ASC,";
    }
    void unsupportedCriteriaFail()
    {
        QFETCH(QString, filter);
        QFETCH(QString, find);
        QFETCH(QString, sort);
        auto rs = makeTable();
        add(*rs, {"0x0000:a:A"});
        QCOMPARE(errorNumberOf([&] { rs->setFilter(filter); }), RecordsetError::BadCriterion);
        QCOMPARE(errorNumberOf([&] { rs->find(find); }), RecordsetError::BadCriterion);
        QCOMPARE(errorNumberOf([&] { rs->setSort(sort); }), RecordsetError::BadCriterion);
        QCOMPARE(rs->filter(), QString());
        QCOMPARE(rs->sort(), QString());
    }

    void findMeansEqualityAtOrAfterTheCurrentRecord_data()
    {
        QTest::addColumn<QString>("criterion");
        QTest::addColumn<int>("skip"); // records to move past after moveFirst
        QTest::addColumn<QString>("found"); // "key:name", or empty for eof
        // View sorted by Key, Name: bob:1 bob:2 house:3 joe's:4 x%:5 (hidden: gone:6)
        QTest::newRow("=") << "Key = 'house'" << 0 << "house:3";
        QTest::newRow("like is equality") << "Key like 'house'" << 0 << "house:3";
        QTest::newRow("like has no wildcard") << "Key like 'x%'" << 0 << "x%:5";
        QTest::newRow("no prefix match") << "Key like 'hous'" << 0 << "";
        QTest::newRow("letter case counts") << "Key = 'House'" << 0 << "";
        QTest::newRow("first in view order") << "Key = 'bob'" << 0 << "bob:1";
        QTest::newRow("the current record counts") << "Key = 'bob'" << 1 << "bob:2";
        QTest::newRow("records before are passed") << "Key = 'bob'" << 2 << "";
        QTest::newRow("apostrophe inside the text") << "Key = 'joe's'" << 0 << "joe's:4";
        QTest::newRow("hidden records are not found") << "Key = 'gone'" << 0 << "";
        QTest::newRow("another column") << "Name = '5'" << 0 << "x%:5";
    }
    void findMeansEqualityAtOrAfterTheCurrentRecord()
    {
        QFETCH(QString, criterion);
        QFETCH(int, skip);
        QFETCH(QString, found);
        auto rs = makeTable();
        add(*rs,
            {"0x0000:x%:5", "0x0000:house:3", "0x0002:gone:6", "0x0000:bob:2", "0x0000:joe's:4",
             "0x0000:bob:1"});
        rs->setSort(QStringLiteral("Key ASC, Name ASC"));
        rs->setFilter(Deleted);
        rs->moveFirst();
        for (int i = 0; i < skip; ++i)
            rs->moveNext();
        rs->find(criterion);
        QCOMPARE(rs->eof(), found.isEmpty());
        if (!found.isEmpty()) {
            QCOMPARE(rs->value(1).toString() + QLatin1Char(':') + rs->value(2).toString(), found);
            // The walk goes on from the record found.
            QStringList rest;
            for (rs->moveNext(); !rs->eof(); rs->moveNext())
                rest.append(rs->value(2).toString());
            QCOMPARE(rest.size(), 5 - found.section(QLatin1Char(':'), 1).toInt());
        }
    }

    void findFollowsChangedAndRemovedRecords()
    {
        auto rs = makeTable();
        add(*rs, {"0x0000:a:1", "0x0000:b:2", "0x0008:c:3"});
        rs->moveFirst();
        rs->find(QStringLiteral("Key = 'a'")); // builds the index
        rs->setValue(QStringLiteral("Key"), QStringLiteral("z"));
        rs->update();
        rs->moveFirst();
        rs->find(QStringLiteral("Key = 'a'"));
        QVERIFY(rs->eof());
        rs->moveFirst();
        rs->find(QStringLiteral("Key = 'z'"));
        QCOMPARE(rs->value(2).toString(), QStringLiteral("1"));
        rs->moveFirst();
        rs->find(QStringLiteral("Key = 'c'"));
        rs->deleteRecord();
        rs->moveFirst();
        rs->find(QStringLiteral("Key = 'c'"));
        QVERIFY(rs->eof());
        add(*rs, {"0x0008:c:4"});
        rs->moveFirst();
        rs->find(QStringLiteral("Key = 'c'"));
        QCOMPARE(rs->value(2).toString(), QStringLiteral("4"));
    }

    // The duplicate sweep's walk: a record that leaves the view or is deleted does not disturb the walk.
    void walkGoesOnAfterTheCurrentRecordLeaves()
    {
        auto rs = makeTable();
        add(*rs, {"0x0000:a:1", "0x0008:a:2", "0x0000:a:3", "0x0000:b:4", "0x0008:b:5", "0x0004:b:6"});
        rs->setSort(QStringLiteral("Key ASC"));
        rs->setFilter(Deleted);
        QString previous;
        QStringList visited;
        for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
            const QString key = rs->value(1).toString();
            visited.append(rs->value(2).toString());
            if (key == previous) {
                if (rs->value(0).toString() == QLatin1String("0x0008")) {
                    rs->deleteRecord();
                } else {
                    rs->setValue(0, QStringLiteral("0x0002"));
                    rs->update();
                }
            }
            previous = key;
        }
        QCOMPARE(visited, QStringList({"1", "2", "3", "4", "5", "6"}));
        QCOMPARE(walk(*rs), QStringList({"a:1", "b:4"}));
        rs->setFilter(QString());
        QCOMPARE(walk(*rs), QStringList({"a:1", "a:3", "b:4", "b:6"}));
    }

    void deletingTheLastRecordEndsTheWalk()
    {
        auto rs = makeTable();
        add(*rs, {"0x0000:a:1", "0x0000:b:2"});
        rs->moveFirst();
        rs->moveNext();
        rs->deleteRecord();
        QVERIFY(!rs->eof()); // still on the deleted record until the next move
        QCOMPARE(errorNumberOf([&] { rs->value(0); }), RecordsetError::NoCurrentRecord);
        rs->moveNext();
        QVERIFY(rs->eof());
        QCOMPARE(errorNumberOf([&] { rs->moveNext(); }), RecordsetError::NoCurrentRecord);
        QCOMPARE(rs->recordCount(), 1);
    }

    void newRecordJoinsTheViewAtUpdate()
    {
        auto rs = makeTable();
        rs->setSort(QStringLiteral("Key ASC"));
        add(*rs, {"0x0000:b:1"});
        rs->addNew();
        rs->setValue(QStringLiteral("Key"), QStringLiteral("a"));
        QCOMPARE(rs->recordCount(), 1);
        rs->update();
        QCOMPARE(rs->recordCount(), 2);
        QCOMPARE(rs->value(QStringLiteral("Key")).toString(), QStringLiteral("a")); // stays current
        rs->moveNext();
        QCOMPARE(rs->value(QStringLiteral("Key")).toString(), QStringLiteral("b"));
        // An edit is committed by moving, too.
        rs->moveFirst();
        rs->setValue(QStringLiteral("Key"), QStringLiteral("c"));
        rs->moveFirst();
        QCOMPARE(walk(*rs), QStringList({"b:1", "c:"}));
    }
};

QTEST_GUILESS_MAIN(tst_Recordset)
#include "tst_recordset.moc"
