/*
 * Tests Recordset, an in-memory table with typed columns, a cursor, a sort, a filter and a find,
 * using only its public calls. Helpers build a four-column table, add records from
 * "status:key:name" texts, walk the view and turn a thrown AppError into its number. TableModel
 * works out the same sorted, filtered view from scratch, including the state the cursor enters
 * when its record leaves the view, and the random test drives both with identical steps and
 * compares them after each. The other tests pin single rules: column lookup, value limits, sort
 * and filter order, find matching, and cursor behaviour when the current record is deleted or
 * changed.
 */
#include "AppError.h"
#include "Recordset.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

using Type = Recordset::FieldType;

// A table shaped like the two data tables: the status, two sort columns and a number.
std::unique_ptr<Recordset> makeTable()
{
    auto rs = std::make_unique<Recordset>();
    // Six characters fit a status such as "0x0008"; a seven-character status is refused in
    // refusedValuesChangeNothing.
    rs->appendField(QStringLiteral("STATUS"), Type::FixedText, 6);
    rs->appendField(QStringLiteral("Key"), Type::Text, 20);
    rs->appendField(QStringLiteral("Name"), Type::Text, 20);
    rs->appendField(QStringLiteral("PrefsNum1"), Type::Single, 4);
    // All appendField calls must come before open: appending afterwards is refused with
    // NotAllowed, and addNew on a table that was never opened is refused too.
    rs->open();
    return rs;
}

// Adds "status:key:name" records in order.
void add(Recordset &rs, const QStringList &records)
{
    for (const QString &record : records) {
        // Every text must have three parts; an empty first part, as in ":d:D", stores an empty
        // STATUS.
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
    // moveFirst on an empty table throws NoCurrentRecord, so the empty case returns before it.
    if (rs.recordCount() == 0)
        return seen;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        seen.append(rs.value(1).toString() + QLatin1Char(':') + rs.value(2).toString());
    return seen;
}

// Returns 0 when nothing is thrown, so comparing the result with an error number also fails when
// the call succeeds.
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

// A plain model of a table with the columns of makeTable and its cursor, for comparing the table against:
// records by id (the Name holds "r" and the id), the view worked out afresh whenever it is needed.
class TableModel
{
public:
    // Records are never erased from the vector, so an id stays equal to its index and to the
    // number in the Name text "r<id>"; removed marks a deleteRecord.
    struct Record
    {
        QString status;
        QString key;
        bool removed = false;
    };
    std::vector<Record> records;
    bool sorted = false; // "Key ASC", else the order of addition
    bool filtered = false; // Deleted
    // current of -1 with gap false is end of file.
    int current = -1; // the id of the current record
    bool gap = false; // the current record went; following is the record after it
    int following = -1;

    // In sorted mode keys compare ignoring letter case and ties fall back to id, which is the
    // order of addition; e.g. "A" with id 1 sorts before "a" with id 3.
    bool less(int a, int b) const
    {
        if (sorted) {
            const int c = QString::compare(records[a].key, records[b].key, Qt::CaseInsensitive);
            if (c != 0)
                return c < 0;
        }
        return a < b;
    }
    // A removed record is never visible; a record with status 0x0002 is hidden only while the
    // filter is on.
    bool visible(int id) const
    {
        return !records[id].removed && !(filtered && records[id].status == QLatin1String("0x0002"));
    }
    std::vector<int> view() const
    {
        std::vector<int> ids;
        for (int id = 0; id < int(records.size()); ++id) {
            if (visible(id))
                ids.push_back(id);
        }
        std::stable_sort(ids.begin(), ids.end(), [this](int a, int b) { return less(a, b); });
        return ids;
    }
    // The first record of the view that sorts after id, or -1.
    int after(int id) const
    {
        for (const int other : view()) {
            if (less(id, other))
                return other;
        }
        return -1;
    }
    // id went from the view (deleted, or its values left it): the cursor waits before the one after it.
    void left(int id)
    {
        current = -1;
        gap = true;
        following = after(id);
    }
    void moveFirst()
    {
        const std::vector<int> ids = view();
        current = ids.empty() ? -1 : ids.front();
        gap = false;
    }
    // Outside the gap state it must only be called while not at end of file, so current is found
    // in the view; after the last record it gives -1.
    void moveNext()
    {
        if (gap) {
            current = following;
        } else {
            const std::vector<int> ids = view();
            const auto it = std::find(ids.begin(), ids.end(), current);
            current = it + 1 == ids.end() ? -1 : *(it + 1);
        }
        gap = false;
    }
    // Searching starts at the current record itself, or at the one waiting after a gap, and only
    // goes forward; no match means end of file, and at end of file nothing happens.
    void find(const QString &key)
    {
        if (current < 0 && !gap)
            return;
        const std::vector<int> ids = view();
        auto it
            = gap ? std::find(ids.begin(), ids.end(), following) : std::find(ids.begin(), ids.end(), current);
        while (it != ids.end() && records[*it].key.compare(key, Qt::CaseInsensitive) != 0)
            ++it;
        current = it == ids.end() ? -1 : *it;
        gap = false;
    }
};

} // namespace

class tst_Recordset : public QObject
{
    Q_OBJECT
private slots:
    // Column names are looked up ignoring letter case; an unknown name gives -1 from fieldIndex
    // but ItemNotFound from value, as does index 7.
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

    // An unset text column reads as an empty string but an unset number column reads as an invalid
    // QVariant, and an empty text stored into the number clears it back to invalid.
    void unsetValuesReadAsEmpty()
    {
        auto rs = makeTable();
        rs->addNew();
        QVERIFY(rs->value(QStringLiteral("Key")).toString().isEmpty());
        QCOMPARE(rs->value(QStringLiteral("PrefsNum1")).toString(), QString());
        QVERIFY(!rs->value(QStringLiteral("PrefsNum1")).isValid());
        // Blanks around the number are accepted.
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
        // Key holds 20 characters, so 21 are refused.
        QTest::newRow("text over its size")
            << "Key" << QVariant(QString(21, QLatin1Char('k')))
            << "The Key cannot be saved because it is longer than 20 characters.";
        // "0x00020" has seven characters, one more than STATUS holds.
        QTest::newRow("fixed text over its size")
            << "STATUS" << QVariant(QStringLiteral("0x00020"))
            << "The STATUS cannot be saved because it is longer than 6 characters.";
        QTest::newRow("number that is none") << "PrefsNum1" << QVariant(QStringLiteral("seven"))
                                             << "The PrefsNum1 cannot be saved because it is not a number.";
        // 1e39 lies beyond the largest value a Single can hold, which gets a different message
        // from a text that is no number at all.
        QTest::newRow("number out of range")
            << "PrefsNum1" << QVariant(1e39)
            << "The PrefsNum1 cannot be saved because it is not a number it can hold.";
        // The message returned by the table's own check is passed on as it is.
        QTest::newRow("refused by the table's check")
            << "Name" << QVariant(QStringLiteral("a\",\"b")) << "no quote-comma-quote in Name";
    }
    void refusedValuesChangeNothing()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(QString, message);
        auto rs = makeTable();
        // The check gets the column index and the text and returns an empty string to accept; rs
        // is captured by reference so fieldName can name the column.
        rs->setValueCheck([&](int c, QStringView text) {
            return text.contains(QLatin1String("\",\""))
                ? QStringLiteral("no quote-comma-quote in ") + rs->fieldName(c)
                : QString();
        });
        rs->addNew();
        // "1" is valid in every column, so the final read shows that a refused value leaves the
        // earlier value in place.
        rs->setValue(column, QStringLiteral("1"));
        // valueProblem reports the same message setValue throws, without storing anything.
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

    // A number column keeps a text it cannot take as a number until the value is set.
    void numberColumnKeepsATextUntilSet()
    {
        auto rs = makeTable();
        rs->addNew();
        rs->setValue(QStringLiteral("Name"), QStringLiteral("Lake"));
        const int number = rs->fieldIndex(QStringLiteral("PrefsNum1"));
        // The kept text survives setting another column and update, while the number itself stays
        // invalid and other columns keep their texts.
        rs->keepNumberText(number, u"1e39");
        rs->setValue(QStringLiteral("Key"), QStringLiteral("k"));
        rs->update();
        QCOMPARE(rs->keptNumberText(number), QStringView(u"1e39"));
        QVERIFY(!rs->value(number).isValid());
        QCOMPARE(rs->text(QStringLiteral("Name")), QStringLiteral("Lake"));
        // Storing any value into the number column, null or a real number, discards the kept text.
        rs->setValue(number, QVariant());
        QVERIFY(rs->keptNumberText(number).isEmpty());
        rs->keepNumberText(number, u"junk");
        rs->setValue(number, 2.0f);
        QVERIFY(rs->keptNumberText(number).isEmpty());
        QCOMPARE(rs->value(number).toFloat(), 2.0f);
        QCOMPARE(rs->text(QStringLiteral("Key")), QStringLiteral("k"));
        // Column 1 is Key, a text column, so keeping number text there is refused.
        QCOMPARE(errorNumberOf([&] { rs->keepNumberText(1, u"x"); }), RecordsetError::NotAllowed);
    }

    // A record keeps its texts together: values set in any order, growing or shrinking, stay apart.
    void valuesSetInAnyOrderStayApart()
    {
        auto rs = makeTable();
        rs->addNew();
        // Name grows, shrinks to empty and grows again, and STATUS shrinks to "0x4", so each
        // texts' neighbours must be left intact; after every set all columns set so far are read
        // back.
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
        // The text passed in is a view into the same record being changed, and Name must still
        // read "k" with STATUS untouched.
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
        // A find on an empty table leaves it at end of file without throwing, unlike moveFirst.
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
        // Letter case is ignored and ties keep the order of addition, so a:Bob precedes a:Al and
        // b:Zed precedes B:Amy; c:Cy, added after the sort was set, still takes its sorted place.
        QTest::newRow("Key ASC: case ignored, ties by addition")
            << "Key ASC" << QStringList {"a:Bob", "a:Al", "b:Zed", "B:Amy", "c:Cy"};
        QTest::newRow("Key ASC, Name ASC")
            << "Key ASC, Name ASC" << QStringList {"a:Al", "a:Bob", "B:Amy", "b:Zed", "c:Cy"};
        // Keyword and column name are accepted in lower case, and even descending, tied records
        // stay in the order of addition.
        QTest::newRow("descending") << "key desc" << QStringList {"c:Cy", "b:Zed", "B:Amy", "a:Bob", "a:Al"};
    }
    void sortsOrderAllRecordsAndLaterOnes()
    {
        QFETCH(QString, sort);
        QFETCH(QStringList, expected);
        auto rs = makeTable();
        add(*rs, {"0x0000:b:Zed", "0x0000:a:Bob", "0x0000:B:Amy", "0x0000:a:Al"});
        rs->setSort(sort);
        // sort returns exactly the text it was given.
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
        // The record with an empty status is not 0x0002, so the filter keeps it.
        add(*rs, {"0x0000:c:C", "0x0002:b:B", "0x0008:a:A", ":d:D"});
        QCOMPARE(rs->recordCount(), 4);
        rs->setFilter(Deleted);
        QCOMPARE(rs->filter(), Deleted);
        // recordCount counts only records the filter lets through.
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
        // Each row must make all three calls fail with BadCriterion.
        QTest::newRow("unknown column") << "Other <> 'x'"
                                        << "Other = 'x'"
                                        << "Other ASC";
        QTest::newRow("number column") << "PrefsNum1 = '1'"
                                       << "PrefsNum1 = '1'"
                                       << "PrefsNum1 ASC";
        // A filter only takes <> against a quoted text, a find only = or like, and a sort only ASC
        // or DESC.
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
        // A refused criterion leaves the filter and sort unchanged.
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
        // like takes no wildcard, so 'x%' matches only the key "x%".
        QTest::newRow("like has no wildcard") << "Key like 'x%'" << 0 << "x%:5";
        QTest::newRow("no prefix match") << "Key like 'hous'" << 0 << "";
        // Finds compare as the sort does: a key differing only in letter case is the same key.
        QTest::newRow("letter case does not count") << "Key = 'House'" << 0 << "house:3";
        QTest::newRow("like without letter case") << "Key like 'BOB'" << 1 << "bob:2";
        QTest::newRow("first in view order") << "Key = 'bob'" << 0 << "bob:1";
        // With skip 1 the cursor is on bob:2, which matches itself.
        QTest::newRow("the current record counts") << "Key = 'bob'" << 1 << "bob:2";
        // With skip 2 the cursor is on house:3 and both bob records lie behind it.
        QTest::newRow("records before are passed") << "Key = 'bob'" << 2 << "";
        // The apostrophe inside the quotes is taken as part of the text.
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
        // Sorting by Key then Name makes the names 1 to 5 run in view order.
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
            // The names after a record numbered n are n+1 to 5, so 5 - n remain; e.g. house:3
            // leaves 4 and 5.
            QCOMPARE(rest.size(), 5 - found.section(QLatin1Char(':'), 1).toInt());
        }
    }

    void findFollowsChangedAndRemovedRecords()
    {
        auto rs = makeTable();
        add(*rs, {"0x0000:a:1", "0x0000:b:2", "0x0008:c:3"});
        rs->moveFirst();
        rs->find(QStringLiteral("Key = 'a'")); // builds the index
        // After this update the find must see the new key "z" and no longer the old "a".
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
        // A deleted record is not found any more, while a record added later with the same key is.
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
        // Sorted by Key the view is a:1, a:2, a:3, b:4, b:5, b:6, ties in the order of addition.
        add(*rs, {"0x0000:a:1", "0x0008:a:2", "0x0000:a:3", "0x0000:b:4", "0x0008:b:5", "0x0004:b:6"});
        rs->setSort(QStringLiteral("Key ASC"));
        rs->setFilter(Deleted);
        QString previous;
        QStringList visited;
        for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
            const QString key = rs->value(1).toString();
            visited.append(rs->value(2).toString());
            if (key == previous) {
                // Repeats with status 0x0008 are deleted and the others marked 0x0002, which takes
                // them out of the filtered view while the walk is on them.
                if (rs->value(0).toString() == QLatin1String("0x0008")) {
                    rs->deleteRecord();
                } else {
                    rs->setValue(0, QStringLiteral("0x0002"));
                    rs->update();
                }
            }
            previous = key;
        }
        // All six are visited, so moving on from a record that just left the view reaches the one
        // after it.
        QCOMPARE(visited, QStringList({"1", "2", "3", "4", "5", "6"}));
        QCOMPARE(walk(*rs), QStringList({"a:1", "b:4"}));
        rs->setFilter(QString());
        // Without the filter the marked a:3 and b:6 come back, but the deleted 2 and 5 do not.
        QCOMPARE(walk(*rs), QStringList({"a:1", "a:3", "b:4", "b:6"}));
    }

    // Thousands of random operations, duplicate sweeps among them, against the plain model: the view, its
    // count and the record the cursor is on agree after every step, also once most of a large view has
    // been removed or marked deleted in one walk.
    void randomOperationsMatchAPlainModel()
    {
        auto rs = makeTable();
        TableModel model;
        // A fixed seed makes a failing run fail again at the same step.
        QRandomGenerator random(2026);
        // "a" and "A" count as one key for the sort and find but as two for the sweep's exact
        // comparison.
        const QStringList keys {"a", "A", "b", "c", "d", "e"};
        const QStringList statuses {"0x0000", "0x0002", "0x0004", "0x0008"};
        const int status = 0;
        const int key = 1;
        const int name = 2;
        // Besides the count, end of file must match the model, which is at end of file only when
        // current is -1 outside a gap; otherwise the current Name must be "r<id>", and without a
        // current record reading must throw.
        auto check = [&](int step) {
            const QByteArray where = "step " + QByteArray::number(step);
            QCOMPARE(rs->recordCount(), int(model.view().size()));
            QVERIFY2(rs->eof() == (model.current < 0 && !model.gap), where);
            if (model.current >= 0)
                QCOMPARE(rs->text(name), QStringLiteral("r%1").arg(model.current));
            else
                QVERIFY2(errorNumberOf([&] { rs->value(name); }) == RecordsetError::NoCurrentRecord, where);
        };
        // When the new status hides the record under the filter, the model enters the gap state as
        // the table should.
        auto setStatus = [&](const QString &value) {
            rs->setValue(status, value);
            rs->update();
            model.records[model.current].status = value;
            if (!model.visible(model.current))
                model.left(model.current);
        };
        auto remove = [&] {
            const int id = model.current;
            rs->deleteRecord();
            model.records[id].removed = true;
            model.left(id);
        };
        // Ranges of pick: add 0-21, moveNext 22-44, moveFirst 45-49, delete 50-59, status 60-71,
        // key 72-76, find 77-89, filter 90-93, sort 94-96, sweep 97, full walk 98-99; without a
        // current record the delete, status and key picks fall through to find.
        for (int step = 0; step < 6000; ++step) {
            const int pick = random.bounded(100);
            const bool onRecord = model.current >= 0;
            if (pick < 22) {
                const int id = int(model.records.size());
                const TableModel::Record record {statuses.at(random.bounded(4)), keys.at(random.bounded(6))};
                rs->addNew();
                rs->setValue(status, record.status);
                rs->setValue(key, record.key);
                rs->setValue(name, QStringLiteral("r%1").arg(id));
                rs->update();
                model.records.push_back(record);
                // The new record stays current after update, or sits in the gap state when its
                // status hides it.
                model.current = id;
                model.gap = false;
                if (!model.visible(id))
                    model.left(id);
            } else if (pick < 45) {
                if (rs->eof())
                    continue;
                rs->moveNext();
                model.moveNext();
            } else if (pick < 50) {
                // moveFirst throws on an empty view, so it is skipped.
                if (rs->recordCount() == 0)
                    continue;
                rs->moveFirst();
                model.moveFirst();
            } else if (pick < 60 && onRecord) {
                remove();
            } else if (pick < 72 && onRecord) {
                setStatus(statuses.at(random.bounded(4)));
            } else if (pick < 77 && onRecord) {
                const QString value = keys.at(random.bounded(6));
                rs->setValue(key, value);
                rs->update();
                // A new key never hides the record; its new place in the view takes effect at the
                // next move.
                model.records[model.current].key = value;
            } else if (pick < 90) {
                const QString value = keys.at(random.bounded(6));
                rs->find(QStringLiteral("Key = '%1'").arg(value));
                model.find(value);
            } else if (pick < 94) {
                model.filtered = !model.filtered;
                rs->setFilter(model.filtered ? Deleted : QString());
                // Changing the filter is expected to put the table on the first record of the new
                // view.
                model.moveFirst();
            } else if (pick < 97) {
                model.sorted = !model.sorted;
                rs->setSort(model.sorted ? QStringLiteral("Key ASC") : QString());
                // Changing the sort keeps the current record; from end of file or a gap the table
                // is expected to go to the first record.
                if (model.current < 0)
                    model.moveFirst();
            } else if (pick < 98) {
                // The start-up sweep: every record after the first with its key goes.
                if (rs->recordCount() == 0)
                    continue;
                QString previous;
                bool first = true;
                for (rs->moveFirst(), model.moveFirst(); !rs->eof(); rs->moveNext(), model.moveNext()) {
                    check(step);
                    if (QTest::currentTestFailed())
                        return;
                    // Keys are compared exactly here, so "a" followed by "A" is not a repeat.
                    const QString current = rs->text(key);
                    if (!first && current == previous) {
                        if (rs->text(status) == QLatin1String("0x0008"))
                            remove();
                        else
                            setStatus(QStringLiteral("0x0002"));
                    }
                    previous = current;
                    first = false;
                }
            } else {
                // A full walk in both, after which both are at end of file without a gap.
                QStringList seen;
                QStringList expected;
                if (rs->recordCount() > 0) {
                    for (rs->moveFirst(); !rs->eof(); rs->moveNext())
                        seen.append(rs->text(name));
                }
                for (const int id : model.view())
                    expected.append(QStringLiteral("r%1").arg(id));
                QCOMPARE(seen, expected);
                model.current = -1;
                model.gap = false;
            }
            check(step);
            if (QTest::currentTestFailed())
                return;
        }
    }

    void deletingTheLastRecordEndsTheWalk()
    {
        auto rs = makeTable();
        add(*rs, {"0x0000:a:1", "0x0000:b:2"});
        rs->moveFirst();
        rs->moveNext();
        rs->deleteRecord();
        // The cursor still counts as on a record until the next move, though its values can no
        // longer be read.
        QVERIFY(!rs->eof()); // still on the deleted record until the next move
        QCOMPARE(errorNumberOf([&] { rs->value(0); }), RecordsetError::NoCurrentRecord);
        rs->moveNext();
        QVERIFY(rs->eof());
        // Moving on from end of file throws NoCurrentRecord.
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
        // A new record is not counted before update.
        QCOMPARE(rs->recordCount(), 1);
        rs->update();
        QCOMPARE(rs->recordCount(), 2);
        // After update the new record stays current at its sorted place, ahead of b.
        QCOMPARE(rs->value(QStringLiteral("Key")).toString(), QStringLiteral("a")); // stays current
        rs->moveNext();
        QCOMPARE(rs->value(QStringLiteral("Key")).toString(), QStringLiteral("b"));
        // An edit is committed by moving, too.
        rs->moveFirst();
        rs->setValue(QStringLiteral("Key"), QStringLiteral("c"));
        rs->moveFirst();
        // Moving away commits the pending Key change, so the record moves behind b and its Name is
        // empty.
        QCOMPARE(walk(*rs), QStringList({"b:1", "c:"}));
    }
};

QTEST_GUILESS_MAIN(tst_Recordset)
#include "tst_recordset.moc"
