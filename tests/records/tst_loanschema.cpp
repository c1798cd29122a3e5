/*
 * Checks the fixed loan field table, the key normalisation and the sync status constants against
 * literal expected values. fieldRows_data lists the twenty data rows, and fieldRows builds a fresh
 * FieldDefs for each one and reads it back by cell, by size and by name lookup.
 * countRowAndRebuilding checks that row 0 holds the count, that building again overwrites edits,
 * and that reading past the last row throws. makeKey and syncStatusValues compare MakeKey results
 * and the status texts with fixed strings.
 */
#include "AppError.h"
#include "FieldDefs.h"
#include "MakeKey.h"
#include "SyncStatus.h"

#include <QTest>

class tst_LoanSchema : public QObject
{
    Q_OBJECT
private slots:
    void fieldRows_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("size");
        // Listed in table order; the row number is the array position plus one.
        const struct
        {
            const char *caption, *name;
            int size;
        } rows[] = {{"Name", "Name", 50},
                    {"Sales Price", "Price", 11},
                    {"Down Pmt", "Down", 11},
                    {"Down Pmt Type", "DownType", 10},
                    {"Loan Amt", "Prin", 11},
                    {"Rate (APR)", "APR", 11},
                    {"Length", "Length", 11},
                    {"Length Type", "LengthType", 20},
                    {"Payment", "Pmt", 11},
                    {"Pmt Type", "PmtType", 20},
                    {"Balloon Pmt", "Balloon", 11},
                    {"Start Date", "Date", 10},
                    {"Closing Fees", "Closing", 11},
                    {"Closing Type", "ClosingType", 20},
                    {"Tax", "Tax", 11},
                    {"Insurance", "Ins", 11},
                    {"Note", "Note", 1000},
                    {"Points", "Points", 11},
                    {"US/CAN", "USCAN", 20},
                    {"PMI", "PMI", 11}};
        // Data rows start at 1 because row 0 holds the count "20" in all three columns.
        int row = 1;
        for (const auto &r : rows) {
            QTest::addRow("row %d", row)
                << row << QString::fromLatin1(r.caption) << QString::fromLatin1(r.name) << r.size;
            ++row;
        }
    }
    void fieldRows()
    {
        QFETCH(int, row);
        QFETCH(QString, caption);
        QFETCH(QString, name);
        QFETCH(int, size);
        FieldDefs defs;
        BuildFieldDefs(defs);
        QCOMPARE(defs.cell(row, 0), caption);
        QCOMPARE(defs.cell(row, 1), name);
        QCOMPARE(defs.cell(row, 2), QString::number(size));
        QCOMPARE(defs.size(row), size);
        // rowOf is given the lowercased name and must still find the row, e.g. "downtype" gives 4.
        QCOMPARE(defs.rowOf(name.toLower()), row);
    }

    void countRowAndRebuilding()
    {
        FieldDefs defs;
        QCOMPARE(defs.count(), 0);
        BuildFieldDefs(defs);
        for (int column = 0; column < 3; ++column)
            QCOMPARE(defs.cell(0, column), QStringLiteral("20"));
        QCOMPARE(defs.count(), 20);
        // The copy taken before the edit shows that building again restores row 5 instead of
        // keeping "changed".
        const FieldDefs once = defs;
        defs.setCell(5, 1, QStringLiteral("changed"));
        BuildFieldDefs(defs);
        QCOMPARE(defs, once);
        // A name that is not in the table gives 0, the count row, rather than -1.
        QCOMPARE(defs.rowOf(QStringLiteral("Other2")), 0);
        // Row 21 is one past the last data row and must throw SubscriptOutOfRange.
        try {
            defs.cell(21, 0);
            QFAIL("row 21 was read");
        } catch (const AppError &e) {
            QCOMPARE(e.number(), ErrorNumber::SubscriptOutOfRange);
        }
    }

    void makeKey_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("key");
        // Apostrophes and asterisks are dropped and letters lowercased, while blanks, digits and
        // other punctuation stay, so "Bob's" and "Bobs" give the same key.
        QTest::newRow("apostrophe and asterisk") << "Bob's House*"
                                                 << "bobs house";
        QTest::newRow("only removed characters") << "*'**'"
                                                 << "";
        QTest::newRow("letter case") << "BOB'S"
                                     << "bobs";
        QTest::newRow("same key as without apostrophe") << "Bobs"
                                                        << "bobs";
        QTest::newRow("blanks kept") << " Lake  Cabin "
                                     << " lake  cabin ";
        QTest::newRow("other characters kept") << "12\" Pipe, 50% down"
                                               << "12\" pipe, 50% down";
        QTest::newRow("accented letters") << "\u00C9T\u00C9"
                                          << "\u00E9t\u00E9";
    }
    void makeKey()
    {
        QFETCH(QString, name);
        QFETCH(QString, key);
        QCOMPARE(MakeKey(name), key);
    }

    void syncStatusValues()
    {
        QCOMPARE(SyncStatus::StatusUnchanged, QStringLiteral("0x0000"));
        QCOMPARE(SyncStatus::StatusDeleted, QStringLiteral("0x0002"));
        QCOMPARE(SyncStatus::StatusModified, QStringLiteral("0x0004"));
        QCOMPARE(SyncStatus::StatusAdded, QStringLiteral("0x0008"));
        QCOMPARE(SyncStatus::NewRecordId, QStringLiteral("0x00000000"));
        // The list filter hides only records whose STATUS is the deleted value 0x0002.
        QCOMPARE(ListFilter, QStringLiteral("STATUS <> '0x0002'"));
    }
};

QTEST_GUILESS_MAIN(tst_LoanSchema)
#include "tst_loanschema.moc"
