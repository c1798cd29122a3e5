/*
 * Tests the preferences data source: a sweep over the raw file text that marks repeated keys
 * deleted, loading into a recordset, SetPref's status changes, and saving back to the file. It
 * also covers how text and numbers the table cannot hold are logged or passed through unchanged.
 * Every test starts in a fresh temporary data directory with a scripted user-services object, and
 * cleanup fails the test if a scripted message was never shown. The load helper keeps start-up's
 * order: sweep the file, construct the data source, then set filter and sort. Results are checked
 * by comparing the file's bytes.
 */
#include "AnsiCodec.h"
#include "AppError.h"
#include "CdbTestFiles.h"
#include "DataSourcePrefs1.h"
#include "ErrorReport.h"
#include "ProgramValues.h"
#include "ScriptedUserServices.h"
#include "SyncStatus.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace platform;

namespace {

// Builds the header of a prefs file declaring seven fields, four text and three numeric, with the
// given record count; each record line holds two more leading values, an identity and a status, so
// lines carry nine values. For example, prefsHeader(5) contains "#RECCNT: 5".
QByteArray prefsHeader(int records)
{
    return "#CDBID: ZELK\r\n#MAJREV: 2\r\n#MINREV: 0\r\n#FLDCNT: 7\r\n#RECCNT: " + QByteArray::number(records)
        + "\r\n#SYNCMODE: MERGE\r\n#FLDNUM:1 TYPE:S SIZE:0\r\n#FLDNUM:2 TYPE:S SIZE:0\r\n#FLDNUM:3 TYPE:S "
          "SIZE:0\r\n"
          "#FLDNUM:4 TYPE:S SIZE:0\r\n#FLDNUM:5 TYPE:N SIZE:0\r\n#FLDNUM:6 TYPE:N SIZE:0\r\n#FLDNUM:7 TYPE:N "
          "SIZE:0\r\n";
}

// "key=status:value" of every visible record, in order.
QStringList visible(Recordset &records)
{
    QStringList seen;
    // An empty set gives an empty list without moving the cursor.
    if (records.recordCount() == 0)
        return seen;
    // The walk moves the recordset's own cursor and leaves it at eof, so a caller that reads a
    // record afterwards must move it first.
    for (records.moveFirst(); !records.eof(); records.moveNext())
        seen.append(records.value(QStringLiteral("PrefsKey")).toString() + QLatin1Char('=')
                    + records.value(QStringLiteral("STATUS")).toString() + QLatin1Char(':')
                    + records.value(QStringLiteral("PrefsStr1")).toString());
    return seen;
}

} // namespace

class tst_DataSourcePrefs1 : public QObject
{
    Q_OBJECT
private:
    // Recreated in init and reset in cleanup; destroying the QTemporaryDir removes the directory
    // with every file a test wrote, including errorlog.txt.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Created in init, handed to m_program.ui, and deleted in cleanup after its expectations are
    // checked.
    ScriptedUserServices *m_ui = nullptr;
    ProgramValues m_program;

    // Same path as m_program.DataPath + FileName, because DataPath is this directory with a
    // trailing slash.
    QString prefsPath() const { return m_dir->filePath(DataSourcePrefs1::FileName); }

    // Cleans and loads a fixture as start-up does: sort "PrefsKey ASC", deleted records hidden.
    std::unique_ptr<DataSourcePrefs1> load(const QString &fixture)
    {
        // An empty fixture name means the test wrote the file itself or wants it missing. The
        // copy's result is not checked; a failed copy shows up later as a missing file.
        if (!fixture.isEmpty())
            QFile::copy(fixturePath(fixture), prefsPath());
        // The sweep runs before the constructor reads the file, so repeated keys are already
        // marked deleted on disk when the records load.
        DataSourcePrefs1::MarkDuplicatePrefs(m_program.DataPath + DataSourcePrefs1::FileName);
        try {
            auto prefs = std::make_unique<DataSourcePrefs1>(m_program);
            prefs->Records().setFilter(ListFilter);
            prefs->Records().setSort(QStringLiteral("PrefsKey ASC"));
            return prefs;
        } catch (const ContextError &error) {
            // Reported as the start-up reports it.
            ShowError(m_program, error);
            return nullptr;
        }
    }

private slots:
    void init()
    {
        // A new directory per test keeps fixtures and error logs from leaking between tests.
        m_dir = std::make_unique<QTemporaryDir>();
        m_ui = new ScriptedUserServices;
        // Reset so no setting from an earlier test carries over.
        m_program = ProgramValues();
        // The trailing slash is needed because paths are built by plain concatenation, as in
        // DataPath + FileName.
        m_program.DataPath = m_dir->path() + QLatin1Char('/');
        m_program.AppPath = QStringLiteral("/opt/quandrivol/");
        m_program.InstallType = QStringLiteral("Palm");
        m_program.ui = m_ui;
    }
    void cleanup()
    {
        QString why;
        // Fails the test if any expected message was never shown; why names the one left over.
        QVERIFY2(m_ui->allConsumed(&why), qPrintable(why));
        delete m_ui;
        m_dir.reset();
    }

    void duplicatePreferencesAreMarkedDeleted()
    {
        auto prefs = load(QStringLiteral("prefs_duplicate_keys.cdb"));
        QVERIFY(prefs);
        // After the sweep, records 3 and 4 repeat record 2's key escrow_tax and get status 0x0002,
        // while the first stays live. RECCNT stays 5 because deleted records remain in the file.
        const QByteArray cleaned = prefsHeader(5)
            + "0x00000001,0x0000,\"amort_col0\",\"Principal\",\"\",\"\",0,0,0\r\n"
              "0x00000002,0x0000,\"escrow_tax\",\"3\",\"\",\"\",0,0,0\r\n"
              "0x00000003,0x0002,\"escrow_tax\",\"6\",\"\",\"\",0,0,0\r\n"
              "0x00000004,0x0002,\"escrow_tax\",\"9\",\"\",\"\",0,0,0\r\n"
              "0x00000005,0x0000,\"password\",\"\",\"\",\"\",0,0,0\r\n";
        QCOMPARE(fileBytes(prefsPath()), cleaned);
        // Only the first escrow_tax is visible; the filter hides the two marked 0x0002.
        QCOMPARE(visible(prefs->Records()),
                 QStringList({"amort_col0=0x0000:Principal", "escrow_tax=0x0000:3", "password=0x0000:"}));
        QString error;
        QVERIFY2(prefs->SavePrefs(&error), qPrintable(error));
        // Saving writes the deleted records back too, so the bytes are the same as after the
        // sweep.
        QCOMPARE(fileBytes(prefsPath()), cleaned);
        // The filter set in load is still in place after the save.
        QCOMPARE(prefs->Records().filter(), ListFilter);
    }

    void markDuplicatePrefs_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("marked"); // null: the file is left as it is
        // A live record with key "a", used as the first of each pair below.
        const QByteArray a0 = "0x1,0x0000,\"a\",\"1\",\"\",\"\",0,0,0";
        // Statuses 0x0004 and 0x0008 count as live, so both repeats of "a" are marked 0x0002; the
        // "#H" header line passes through unchanged.
        QTest::newRow("neighbours of every live status") << "#H\r\n" + a0
                + "\r\n0x2,0x0004,\"a\",\"\",\"\",\"\",,,\r\n0x3,0x0008,\"a\",\"\",\"\",\"\",,,\r\n"
                                                         << "#H\r\n" + a0
                + "\r\n0x2,0x0002,\"a\",\"\",\"\",\"\",,,\r\n0x3,0x0002,\"a\",\"\",\"\",\"\",,,\r\n";
        // The "b" record between them means the two "a" lines are not neighbours, so neither is
        // marked. The bare "\n" ending comes back as "\r\n", and the last line gains a "\r\n".
        QTest::newRow("not neighbours: both stay") << a0 + "\r\n0x2,0x0000,\"b\",\"\",\"\",\"\",,,\n"
                + a0 << a0 + "\r\n0x2,0x0000,\"b\",\"\",\"\",\"\",,,\r\n" + a0 + "\r\n";
        // The deleted "b" is passed over, so the two "a" records count as neighbours and the
        // second is marked.
        QTest::newRow("deleted line takes no part") << a0 + "\r\n0x2,0x0002,\"b\",\"\",\"\",\"\",,,\r\n" + a0
                                                    << a0
                + "\r\n0x2,0x0002,\"b\",\"\",\"\",\"\",,,\r\n"
                  "0x1,0x0002,\"a\",\"1\",\"\",\"\",0,0,0\r\n";
        // Keys compare as the table's finds and sort compare them; a status is read as the table reads it.
        QTest::newRow("letter case makes no other key") << a0 + "\r\n0x2,0x0000,\"A\",\"\",\"\",\"\",,,\r\n"
                                                        << a0 + "\r\n0x2,0x0002,\"A\",\"\",\"\",\"\",,,\r\n";
        // The five-digit status 0x00022 still counts as live. Repeating a0's key, it is rewritten
        // in the four-digit form 0x0002.
        QTest::newRow("unknown status: a live record, marked when repeated")
            << a0 + "\r\n0x2,0x00022,\"a\",\"\",\"\",\"\",,,\r\n"
            << a0 + "\r\n0x2,0x0002,\"a\",\"\",\"\",\"\",,,\r\n";
        // The unknown-status line comes first and is live, so the a0 that follows it is the one
        // marked.
        QTest::newRow("unknown status: a live record, compared with the next")
            << "0x1,0x00022,\"a\",\"1\",\"\",\"\",0,0,0\r\n" + a0
            << QByteArray("0x1,0x00022,\"a\",\"1\",\"\",\"\",0,0,0\r\n0x1,0x0002,\"a\",\"1\",\"\",\"\",0,0,0\r\n");
        // The empty line and the five-character "abcde" are dropped, while the short header line
        // "#" stays.
        QTest::newRow("short lines dropped, headers kept")
            << "#\r\n\r\nabcde\r\n" + a0 << "#\r\n" + a0 + "\r\n";
        // Nothing is marked, yet the result is the text itself rather than null.
        QTest::newRow("first line with an empty key is kept live")
            << QByteArray("0x1,0x0000,\"\",\"v\",\"\",\"\",,,\r\n")
            << QByteArray("0x1,0x0000,\"\",\"v\",\"\",\"\",,,\r\n");
        // Only the status field is changed: the same characters in a value or an identity are data.
        QTest::newRow("status pattern inside a value")
            << a0 + "\r\n0x2,0x0000,\"a\",\",0x0004,\",\"\",\"\",,,\r\n"
            << a0 + "\r\n0x2,0x0002,\"a\",\",0x0004,\",\"\",\"\",,,\r\n";
        // The identity begins with the characters 0x0002, but only the status column is rewritten.
        QTest::newRow("identity holding 0x0002") << a0 + "\r\n0x00021234,0x0000,\"a\",\"\",\"\",\"\",,,\r\n"
                                                 << a0 + "\r\n0x00021234,0x0002,\"a\",\"\",\"\",\"\",,,\r\n";
        // Null result: there is nothing to rewrite, so the file is left as it is.
        QTest::newRow("empty file") << QByteArray() << QByteArray();
        // Once short lines are dropped nothing remains, so the result is null as well.
        QTest::newRow("only short lines") << QByteArray("abc\r\n\r\n") << QByteArray();
        // A line without a key is passed over: its neighbours are compared, and it stays for the loader.
        QTest::newRow("record line without a key")
            << a0 + "\r\n0x2,0x0000,garbage line\r\n0x3,0x0000,\"a\",\"\",\"\",\"\",,,\r\n"
            << a0 + "\r\n0x2,0x0000,garbage line\r\n0x3,0x0002,\"a\",\"\",\"\",\"\",,,\r\n";
        // Blanks around a status are trimmed when it is read, and the marked line is written
        // without them.
        QTest::newRow("blanks around the status") << a0 + "\r\n0x2, 0x0004 ,\"a\",\"\",\"\",\"\",,,\r\n"
                                                  << a0 + "\r\n0x2,0x0002,\"a\",\"\",\"\",\"\",,,\r\n";
    }
    void markDuplicatePrefs()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, marked);
        // The byte-level sweep is checked directly, without a file.
        QCOMPARE(DataSourcePrefs1::markDuplicatePrefs(file), marked);
    }

    // A line without a key neither stops the sweep nor becomes a record: the duplicate after it is marked
    // deleted, the line goes to the error log, and the next save leaves it out.
    void junkLineIsLeftOutAlone()
    {
        auto prefs = load(QStringLiteral("prefs_junk_line.cdb"));
        QVERIFY(prefs);
        QCOMPARE(visible(prefs->Records()),
                 QStringList({"amort_col0=0x0000:Principal", "escrow_tax=0x0000:3"}));
        const QByteArray log = fileBytes(m_dir->filePath(QStringLiteral("errorlog.txt")));
        QVERIFY2(log.contains("\r\nLine 16: not a preference record, it has no key; left out.\r\n"),
                 log.constData());
        QVERIFY(prefs->SavePrefs());
        // RECCNT becomes 3: two visible records plus the marked duplicate, with the junk line
        // gone.
        QCOMPARE(fileBytes(prefsPath()),
                 prefsHeader(3)
                     + "0x00000001,0x0000,\"amort_col0\",\"Principal\",\"\",\"\",0,0,0\r\n"
                       "0x00000002,0x0000,\"escrow_tax\",\"3\",\"\",\"\",0,0,0\r\n"
                       "0x00000003,0x0002,\"escrow_tax\",\"6\",\"\",\"\",0,0,0\r\n");
    }

    void markDuplicatePrefsLeavesAFileItCannotRewrite()
    {
        // With no file present the sweep does nothing, and in particular creates none.
        DataSourcePrefs1::MarkDuplicatePrefs(m_program.DataPath + DataSourcePrefs1::FileName);
        QVERIFY(!QFile::exists(prefsPath()));

        QVERIFY(QFile::copy(fixturePath(QStringLiteral("prefs_duplicate_keys.cdb")), prefsPath()));
        const QByteArray before = fileBytes(prefsPath());
        {
            // Caps the size of written files at half the original so a rewrite cannot complete;
            // the limit ends with this block.
            FileSizeLimit limit(before.size() / 2);
            if (!limit.isActive())
                QSKIP("the file size limit cannot be set here");
            DataSourcePrefs1::MarkDuplicatePrefs(m_program.DataPath + DataSourcePrefs1::FileName);
        }
        // The original bytes survive the failed rewrite, and the count of 1 file, hidden ones
        // included, shows that no partial or temporary file was left behind.
        QCOMPARE(fileBytes(prefsPath()), before);
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    // Preference values are read as the writer writes them, without escapes: four double quotes in a row,
    // or a doubled quote inside a value, load as they are and are written back unchanged.
    void valuesReadAsWritten()
    {
        const QString fixture = QStringLiteral("prefs_quotes.cdb");
        auto prefs = load(fixture);
        QVERIFY(prefs);
        QCOMPARE(visible(prefs->Records()),
                 QStringList({"amort_col0=0x0000:\"Principal\"", "currency_symbol=0x0000:\"\"\"\"",
                              "password=0x0004:pa\"\"ss"}));
        // An empty old value together with a key that is not present adds a new record.
        prefs->SetPref(QStringLiteral("escrow_tax"), QString(), QStringLiteral("say \"\"hi\"\""));
        QVERIFY(prefs->SavePrefs());
        // Written in key order: the new record goes before "password".
        QCOMPARE(
            fileBytes(prefsPath()),
            fileBytes(fixturePath(fixture))
                .replace("#RECCNT: 3", "#RECCNT: 4")
                .replace("0x00000003,",
                         "0x00000000,0x0008,\"escrow_tax\",\"say \"\"hi\"\"\",\"\",\"\",,,\r\n0x00000003,"));
        // No error log exists because every value loaded just as the file holds it.
        QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("errorlog.txt"))));
    }

    // A loaded value the table cannot take as it is goes to the error log with the file, line and column;
    // the password's value never does, only that it was cut.
    void valueCutOnLoadIsLogged()
    {
        // Both values are 205 characters, five past the 200-character limit named in the log and
        // in the refusal messages.
        QVERIFY(writeBytes(prefsPath(),
                           prefsHeader(2) + "0x00000001,0x0000,\"escrow_ins\",\"" + QByteArray(205, 'e')
                               + "\",\"\",\"\",0,0,0\r\n" + "0x00000002,0x0000,\"password\",\""
                               + QByteArray(205, 'p') + "\",\"\",\"\",0,0,0\r\n"));
        // An empty fixture name keeps the file just written.
        auto prefs = load(QString());
        // The password loads cut to its first 200 characters.
        QCOMPARE(visible(prefs->Records()).last(),
                 QStringLiteral("password=0x0000:") + QString(200, QLatin1Char('p')));
        const QByteArray log = fileBytes(m_dir->filePath(QStringLiteral("errorlog.txt")));
        QVERIFY2(
            log.contains("Values of " + prefs->fileName().toUtf8()
                         + " were not loaded as the file holds them:\r\nLine 14, column 4 (PrefsStr1): \""
                         + QByteArray(60, 'e')
                         + "...\" cut to 200 characters.\r\nLine 15, column 4 (PrefsStr1): The password "
                           "cut to 200 characters.\r\n"),
            log.constData());
        // No run of the password's characters reaches the log.
        QVERIFY(!log.contains("ppp"));
    }

    void numbersAreWrittenWhole()
    {
        auto prefs = load(QStringLiteral("prefs_number_7_4.cdb"));
        prefs->Records().moveFirst();
        // 7.4 loads as a float 7.4, and the unset third number reads as an invalid QVariant.
        QCOMPARE(prefs->Records().value(QStringLiteral("PrefsNum1")).toFloat(), 7.4f);
        QVERIFY(!prefs->Records().value(QStringLiteral("PrefsNum3")).isValid());
        QVERIFY(prefs->SavePrefs());
        // On save 7.4 is written whole as 7, and the unset number as nothing after its comma.
        QCOMPARE(fileBytes(prefsPath()),
                 prefsHeader(1) + "0x00000001,0x0000,\"currency_symbol\",\"$\",\"\",\"\",7,3,\r\n");
    }

    // Numbers beyond the single-precision range (1e39, 2^128, -1e41), or no number at all, belong to the
    // handheld: the table cannot hold them, so they read as unset and go back to the file as they came, also
    // when the program changes the record's value. Numbers it holds are still written whole.
    void numbersTheTableCannotHoldGoBackAsLoaded()
    {
        const QString fixture = QStringLiteral("prefs_big_numbers.cdb");
        auto prefs = load(fixture);
        Recordset &records = prefs->Records();
        records.moveFirst();
        records.moveNext();
        // In key order, the second record is escrow_tax.
        QCOMPARE(records.text(QStringLiteral("PrefsKey")), QStringLiteral("escrow_tax"));
        QVERIFY(!records.value(QStringLiteral("PrefsNum1")).isValid());
        prefs->SetPref(QStringLiteral("escrow_tax"), QStringLiteral("3"), QStringLiteral("4"));
        QVERIFY(prefs->SavePrefs());
        // Only three things change: 7.4 becomes 7, escrow_tax becomes modified (0x0004) with value
        // 4, and 1e6 becomes 1000000, while "junk" stays. Splitting on '\n' makes a failure point
        // at the differing line.
        QCOMPARE(fileBytes(prefsPath()).split('\n'),
                 fileBytes(fixturePath(fixture))
                     .replace("7.4,,-3", "7,,-3")
                     .replace("0x0000,\"escrow_tax\",\"3\"", "0x0004,\"escrow_tax\",\"4\"")
                     .replace("12,junk,1e6", "12,junk,1000000")
                     .split('\n'));
        QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("errorlog.txt"))));
    }

    void setPref_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("oldValue");
        QTest::addColumn<QString>("newValue");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QByteArray>("lineWritten");
        // prefs_statuses.cdb: escrow_ins 0x0000, escrow_pmi 0x0004, escrow_tax 0x0008, password only deleted.
        const QStringList before {"escrow_ins=0x0000:2", "escrow_pmi=0x0004:2", "escrow_tax=0x0008:2"};
        // Setting the same value leaves the status at 0x0000; only the start of the written line
        // is checked.
        QTest::newRow("same value: nothing happens")
            << "escrow_ins"
            << "2"
            << "2" << before << QByteArray("0x00000001,0x0000,\"escrow_ins\",\"2\",");
        // The first change to an unchanged record sets 0x0004, and its numbers 0,0,0 are written
        // back.
        QTest::newRow("unchanged becomes modified")
            << "escrow_ins"
            << "2"
            << "3" << QStringList {"escrow_ins=0x0004:3", before.at(1), before.at(2)}
            << QByteArray("0x00000001,0x0004,\"escrow_ins\",\"3\",\"\",\"\",0,0,0\r\n");
        QTest::newRow("modified stays modified")
            << "escrow_pmi"
            << "2"
            << "0" << QStringList {before.at(0), "escrow_pmi=0x0004:0", before.at(2)}
            << QByteArray("0x00000002,0x0004,\"escrow_pmi\",\"0\",");
        // An added record keeps 0x0008 and identity 0x00000000 when its value changes.
        QTest::newRow("added stays added")
            << "escrow_tax"
            << "2"
            << "12" << QStringList {before.at(0), before.at(1), "escrow_tax=0x0008:12"}
            << QByteArray("0x00000000,0x0008,\"escrow_tax\",\"12\",");
        // The new key sorts before escrow_ins and is written on its own line with empty numbers.
        QTest::newRow("new key is added")
            << "amort_col0"
            << ""
            << "Interest"
            << QStringList {"amort_col0=0x0008:Interest", before.at(0), before.at(1), before.at(2)}
            << QByteArray("\r\n0x00000000,0x0008,\"amort_col0\",\"Interest\",\"\",\"\",,,\r\n");
        // The filter hides the deleted password, so SetPref adds a new record, and the deleted one
        // is still written before it.
        QTest::newRow("key only deleted: a new record, the deleted one kept")
            << "password"
            << "old"
            << "new" << QStringList {before.at(0), before.at(1), before.at(2), "password=0x0008:new"}
            << QByteArray("0x00000003,0x0002,\"password\",\"old\",\"\",\"\",0,0,0\r\n"
                          "0x00000000,0x0008,\"password\",\"new\",\"\",\"\",,,\r\n");
    }
    void setPref()
    {
        QFETCH(QString, key);
        QFETCH(QString, oldValue);
        QFETCH(QString, newValue);
        QFETCH(QStringList, after);
        QFETCH(QByteArray, lineWritten);
        auto prefs = load(QStringLiteral("prefs_statuses.cdb"));
        prefs->SetPref(key, oldValue, newValue);
        QCOMPARE(visible(prefs->Records()), after);
        QVERIFY(prefs->SavePrefs());
        const QByteArray file = fileBytes(prefsPath());
        QVERIFY2(file.contains(lineWritten), file.constData());
        // The header count is one more than the visible records because the deleted password
        // record is also saved: 3 + 1 = 4, or 5 when a key is added.
        QVERIFY(file.startsWith(prefsHeader(after.size() + 1)));
    }

    void setPrefRefusesWhatTheFileCannotCarry_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        // Each row is something the file format cannot carry: the quote-comma-quote sequence, more
        // than 200 characters, and a line break in a key.
        QTest::newRow("quote-comma-quote")
            << "currency_symbol"
            << "\",\""
            << "The PrefsStr1 cannot be saved because it contains a double quote, a comma "
               "and a double quote in a row (\",\").";
        QTest::newRow("too long")
            << "password" << QString(201, QLatin1Char('p'))
            << "The PrefsStr1 cannot be saved because it is longer than 200 characters.";
        QTest::newRow("key with a line break") << "a\r\nb"
                                               << "1"
                                               << "The PrefsKey cannot be saved because it contains a "
                                                  "line break.";
    }
    void setPrefRefusesWhatTheFileCannotCarry()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, message);
        auto prefs = load(QStringLiteral("prefs_statuses.cdb"));
        const QStringList before = visible(prefs->Records());
        // A refused value raises an AppError numbered ValueRefused.
        try {
            prefs->SetPref(key, QString(), value);
            QFAIL("the value was taken");
        } catch (const AppError &e) {
            QCOMPARE(e.number(), RecordsetError::ValueRefused);
            QCOMPARE(e.description(), message);
        }
        // The refused value leaves no partial record behind.
        QCOMPARE(visible(prefs->Records()), before);
    }

    void loadFailureIsReported()
    {
        // No prefs file exists, so loading fails with error 53 and ShowError must show exactly
        // this message, whose file name is built from DataPath and FileName.
        m_ui->expectMessage(
            QStringLiteral("An error occurred while loading data source prefs.\r\n\r\nErrorCode =  53 (File "
                           "not found)\r\n\r\n"
                           "If this is a new install, try synchronizing your handheld again. Also, you may "
                           "need the MDAC "
                           "update from our support page.\r\n\r\nFilename = ")
                + m_program.DataPath + DataSourcePrefs1::FileName
                + QStringLiteral(
                    "\r\n\r\nIf you continue to get this error,\r\ncheck www.orlenquist.example for support "
                    "on this product.\r\n\r\nIf a solution cannot be found online,\r\nthen e-mail tech "
                    "support at support@orlenquist.example."),
            QStringLiteral("Error"), MsgButtons::OK, MsgIcon::None);
        QVERIFY(!load(QString()));
        // The same report also goes to the error log.
        QVERIFY(fileBytes(m_dir->filePath(QStringLiteral("errorlog.txt")))
                    .contains("An error occurred while loading data source prefs.\r\n\r\nErrorCode =  53 "
                              "(File not found)"));
    }

    // What the table takes, the file gives back: random preference texts with quotes, commas, line breaks
    // and characters 128-255 are saved, loaded again and compared.
    void randomValuesReadBackUnchanged()
    {
        // A valid header with zero records, so loading succeeds on an empty table.
        QVERIFY(writeBytes(prefsPath(), prefsHeader(0)));
        auto prefs = load(QString());
        Recordset &records = prefs->Records();
        // With no filter and no sort, every added record stays in the set in the order it was
        // added.
        records.setFilter(QString());
        records.setSort(QString());
        // The fixed seed makes every run produce the same texts.
        QRandomGenerator random(7);
        // Quote and comma are listed twice to raise their odds.
        const QStringList pieces {"\"", "\"", ",", ",", "\r\n", "\\n", " ", "#", "x", "0"};
        auto randomText = [&] {
            QString text;
            // A length of 0 to 11, which may be passed by one because "\r\n" adds two characters.
            const int length = random.bounded(12);
            while (text.size() < length) {
                // There are 10 pieces plus 3, so picks 10 to 12 give a character of bytes 128 to
                // 255, 3 times in 13.
                const int pick = random.bounded(int(pieces.size()) + 3);
                // Otherwise one of the characters of bytes 128-255.
                text += pick < pieces.size()
                    ? pieces.at(pick)
                    : AnsiCodec::decode(QByteArray(1, char(0x80 + random.bounded(0x80))));
            }
            return text;
        };
        QList<QVariantList> expected;
        int taken = 0;
        int refused = 0;
        for (int r = 0; r < 400; ++r) {
            records.addNew();
            QVariantList stored;
            for (int column = 0; column < 6; ++column) {
                const QString text = randomText();
                // A refused text leaves the column unset, and the expectation records an empty
                // string for it.
                if (records.valueProblem(column, text).isEmpty()) {
                    records.setValue(column, text);
                    stored.append(text);
                    ++taken;
                } else {
                    ++refused;
                    stored.append(QString());
                }
            }
            // In columns 6 to 8, one pick in three is unset and the rest are whole numbers from
            // -100000 to 99999, which a float holds exactly.
            for (int column = 6; column < 9; ++column) {
                const int pick = random.bounded(3);
                const QVariant number
                    = pick == 0 ? QVariant() : QVariant(float(random.bounded(200000) - 100000));
                records.setValue(column, number);
                stored.append(number);
            }
            // Commits the new record before the next addNew.
            records.update();
            expected.append(stored);
        }
        // Both kinds occur often: texts taken, and texts refused.
        QVERIFY2(taken > 400 && refused > 400, qPrintable(QStringLiteral("%1 %2").arg(taken).arg(refused)));
        QVERIFY(prefs->SavePrefs());

        // A second instance reads the saved file directly, with no sweep, filter or sort.
        DataSourcePrefs1 again(m_program);
        QCOMPARE(again.Records().recordCount(), 400);
        int r = 0;
        // Reloaded records are paired with expected by position, so this relies on the file
        // keeping the order in which records were added.
        for (again.Records().moveFirst(); !again.Records().eof(); again.Records().moveNext(), ++r) {
            for (int column = 0; column < 9; ++column)
                QCOMPARE(again.Records().value(column), expected.at(r).at(column));
        }
    }
};

// Runs the test class without a GUI; the .moc include is needed because a Q_OBJECT class is
// declared in this .cpp.
QTEST_GUILESS_MAIN(tst_DataSourcePrefs1)
#include "tst_datasourceprefs1.moc"
