/*
 * Tests how the loan data file is loaded into a record table and saved back, against fixture files
 * and files built in the test. Each test gets a fresh temporary folder with a preferences fixture;
 * load() reads the loan file as start-up does, and save() writes loans and preferences together.
 * The checks cover the header carried forward, the record lines written back byte for byte, and
 * values logged when they cannot be loaded as the file holds them. They also cover errors shown to
 * the user through a scripted message service, failed saves that leave the old file whole, and
 * random values that must survive a save and a reload.
 */
#include "AnsiCodec.h"
#include "AppError.h"
#include "CdbTestFiles.h"
#include "DataSource1.h"
#include "DataSourcePrefs1.h"
#include "ErrorReport.h"
#include "FieldDefs.h"
#include "ProgramValues.h"
#include "ScriptedUserServices.h"
#include "SyncStatus.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace platform;

namespace {

// Record lines in these files end in CR LF, so expected bytes are rebuilt with the same ending.
const QByteArray CrLf = "\r\n";

QByteArray standardHeader(int records, int described = 23)
{
    // The record count is the only part that changes with the call; every other header value is
    // fixed.
    QByteArray header = "#CDBID: ZELK\r\n#MAJREV: 2\r\n#MINREV: 0\r\n#FLDCNT: 23\r\n#RECCNT: "
        + QByteArray::number(records) + "\r\n#SYNCMODE: MERGE\r\n";
    // Field numbers run from 1, matching the 23 of the field count line when the default is used.
    for (int i = 1; i <= described; ++i)
        header += "#FLDNUM:" + QByteArray::number(i) + " TYPE:S SIZE:0\r\n";
    return header;
}

// The record lines of a file: lines that do not begin with "#" and have at least 4 characters.
QByteArray recordLines(const QByteArray &file)
{
    // Example: "#X\r\nab\r\n0x1,0x0000\r\n" keeps only "0x1,0x0000\r\n", because "ab" is too short
    // and "#X" is a header line.
    QByteArray lines;
    // Splitting on LF and dropping a trailing CR accepts both LF and CR LF input, but the result
    // always uses CR LF.
    for (const QByteArray &line : file.split('\n')) {
        // The piece after a final LF is empty and fails the length test, so it adds nothing.
        const QByteArray text = line.endsWith('\r') ? line.chopped(1) : line;
        // A continuation line of a multi-line note passes this test too, so such a note is
        // compared whole.
        if (text.size() >= 4 && !text.startsWith('#'))
            lines += text + CrLf;
    }
    // The lines are joined again with CR LF, so the result can be compared directly with the
    // record part of a saved file.
    return lines;
}

// Collects the Key of every record the table's current filter and sort let through, in that order.
QStringList visibleKeys(Recordset &records)
{
    QStringList keys;
    // With no visible record the list comes back empty without moving the cursor at all.
    if (records.recordCount() == 0)
        return keys;
    // Walking the records moves the cursor, so a caller must reposition it before it reads a
    // single record.
    for (records.moveFirst(); !records.eof(); records.moveNext())
        keys.append(records.value(QStringLiteral("Key")).toString());
    return keys;
}

} // namespace

// Each test starts from an empty folder holding only the preferences fixture, so nothing carries
// over from one test to the next.
class tst_DataSource1 : public QObject
{
    Q_OBJECT
private:
    // The folder is recreated for every test, and its removal in cleanup deletes every file a test
    // wrote.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Owned by the test: created in init, handed to the program values, and deleted in cleanup
    // after its script has been checked.
    ScriptedUserServices *m_ui = nullptr;
    // Reset in init so that paths and the message service point at the current test's folder.
    ProgramValues m_program;
    // Filled once for the whole test run, because field definitions do not depend on the folder.
    FieldDefs m_fieldDefs;

    // The loan file's fixed name inside the current test folder; load and save both use this path.
    QString loanPath() const { return m_dir->filePath(DataSource1::FileName); }
    QString prefsPath() const { return m_dir->filePath(DataSourcePrefs1::FileName); }

    // Loads a loan fixture (and an empty preferences file) as start-up does: sort "Key ASC", deleted hidden.
    // A failure is reported as the start-up reports it, and gives null.
    std::unique_ptr<DataSource1> load(const QString &fixture)
    {
        // QFile::copy does not overwrite an existing file, so a fixture can only be placed in a
        // fresh folder. Later loads pass an empty name and reread whatever file is already there,
        // such as one just saved.
        if (!fixture.isEmpty())
            QFile::copy(fixturePath(fixture), loanPath());
        // The constructor reads the file. A ContextError it throws is caught and turned into the
        // shown and logged report, which is why the error tests see a message and a log entry.
        try {
            auto loans = std::make_unique<DataSource1>(m_program, m_fieldDefs);
            // Records are ordered by Key, so visibleKeys and the reload comparisons meet records
            // in a known order.
            loans->Records().setSort(QStringLiteral("Key ASC"));
            // ListFilter hides deleted records, so counts and walks here see visible records only
            // until a test clears the filter.
            loans->Records().setFilter(ListFilter);
            return loans;
        } catch (const ContextError &error) {
            // Reported as start-up reports it: the message goes to the scripted service and the
            // text goes to errorlog.txt in the data folder.
            ShowError(m_program, error);
            return nullptr;
        }
    }
    // A fresh preferences object is made for each save, and SaveDBs writes the preferences along
    // with the loans. It returns false and fills the error text when the loan file cannot be
    // written.
    bool save(DataSource1 &loans, QString *error = nullptr)
    {
        // Built from the same program values, so it works on the preferences file in this test's
        // folder.
        DataSourcePrefs1 prefs(m_program);
        return loans.SaveDBs(prefs, error);
    }
    // Adds one record as a user command would: a new-record identity, the given status, and a
    // lower-case copy of the name as its Key.
    void addLoan(Recordset &records, const QString &status, const QString &name)
    {
        records.addNew();
        // The identity marks the record as new for the sync status rules. The addedThenDeleted
        // test expects it written out as 0x00000000.
        records.setValue(QStringLiteral("REC_ID"), SyncStatus::NewRecordId);
        records.setValue(QStringLiteral("STATUS"), status);
        // Lower-casing is why finds use lower-case keys such as 'boat' and why the Key sort puts
        // "Barn" before "cabin".
        records.setValue(QStringLiteral("Key"), name.toLower());
        records.setValue(QStringLiteral("Name"), name);
        // Without update the added values would not be committed to the table before the next move
        // or save.
        records.update();
    }

private slots:
    // Field definitions must exist before any DataSource1 is built, because the table's columns
    // and sizes come from them.
    void initTestCase() { BuildFieldDefs(m_fieldDefs); }
    void init()
    {
        // A new temporary folder per test keeps file counts exact in the tests that count the
        // folder's files.
        m_dir = std::make_unique<QTemporaryDir>();
        // Each test scripts its own expected messages, so a message left over from one test cannot
        // satisfy the next.
        m_ui = new ScriptedUserServices;
        // Resetting the values drops anything the previous test set before the folder and service
        // are filled in.
        m_program = ProgramValues();
        // The trailing slash matters: the tests build paths by plain concatenation with DataPath.
        m_program.DataPath = m_dir->path() + QLatin1Char('/');
        m_program.AppPath = QStringLiteral("/opt/quandrivol/");
        m_program.InstallType = QStringLiteral("Win");
        m_program.ui = m_ui;
        // Every load needs a preferences file beside the loan file, so one is copied into each new
        // folder.
        QFile::copy(fixturePath(QStringLiteral("prefs_statuses.cdb")), prefsPath());
    }
    // Checks first, then tears down: a message the test scripted but the code never showed fails
    // the test here.
    void cleanup()
    {
        QString why;
        // The reason names the unused expectation, so a failure points at the message that did not
        // appear.
        QVERIFY2(m_ui->allConsumed(&why), qPrintable(why));
        delete m_ui;
        // Removing the folder last means no file handle from the test is still in use under it.
        m_dir.reset();
    }

    // Saving carries the header of the file on disk forward and writes every record line back unchanged.
    void saveCarriesTheHeaderForward_data()
    {
        // Each row gives a fixture, how many records stay visible after loading, and the header
        // expected at the top of the saved file.
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("visible");
        QTest::addColumn<QByteArray>("header");
        // A file with header lines only loads as an empty table, and its save writes the header
        // with a count of 0.
        QTest::newRow("only a header: an empty table") << "loan_header_only.cdb" << 0 << standardHeader(0);
        // The fixture's count line lacks the blank after the colon, yet the expected header has
        // it, so the count line is rewritten.
        QTest::newRow("record count without a blank") << "loan_reccnt_no_blank.cdb" << 1 << standardHeader(1);
        // The fixture describes only 20 fields, yet the expected header describes all 23.
        QTest::newRow("fields described up to 20") << "loan_fldnum_20.cdb" << 1 << standardHeader(1);
        // The two leading lines repeat the first header lines, and the expected output keeps them
        // in front of the rest.
        QTest::newRow("repeated header lines")
            << "loan_repeated_header_lines.cdb" << 2 << "#CDBID: ZELK\r\n#MAJREV: 2\r\n" + standardHeader(2);
        // The blank and short lines are dropped from both sides, since recordLines also skips
        // lines under 4 characters.
        QTest::newRow("blank and short lines dropped")
            << "loan_blank_and_short_lines.cdb" << 2 << standardHeader(2);
        QTest::newRow("two-line note") << "loan_two_line_note.cdb" << 1 << standardHeader(1);
        QTest::newRow("double quote in the name") << "loan_quote_in_name.cdb" << 1 << standardHeader(1);
        // Two records are visible but the count is 3: the deleted record is hidden in the table
        // yet still counted and written.
        QTest::newRow("deleted record: hidden, counted, written")
            << "loan_deleted_record.cdb" << 2 << standardHeader(3);
    }
    void saveCarriesTheHeaderForward()
    {
        // QFETCH takes its values from the current row of the data function above.
        QFETCH(QString, fixture);
        QFETCH(int, visible);
        QFETCH(QByteArray, header);
        auto loans = load(fixture);
        QVERIFY(loans);
        // Checks the filtered count before any save can change the file.
        QCOMPARE(loans->Records().recordCount(), visible);
        QString error;
        // The error text is printed when the save fails, so the cause shows in the test log.
        QVERIFY2(save(*loans, &error), qPrintable(error));
        // Expected bytes are the expected header plus the fixture's own record lines, so each
        // record line must come back unchanged.
        QCOMPARE(fileBytes(loanPath()), header + recordLines(fileBytes(fixturePath(fixture))));
        // Saving must leave the table's filter as start-up set it.
        QCOMPARE(loans->Records().filter(), ListFilter);
    }

    void valuesAsRead_data()
    {
        // Each row names a fixture, a column and the text the first record should hold after
        // loading.
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        // The file holds "C:\new roof": the \n escape becomes a CR LF, so the value reads "C:", a
        // line break, then "ew roof".
        QTest::newRow("note lines, and a typed \\n that becomes one")
            << "loan_two_line_note.cdb"
            << "Note"
            << "Seller pays closing.\r\nAsk about C:\r\new roof.";
        // The key's doubled quote in the file is read back as a single quote.
        QTest::newRow("doubled quote in the key") << "loan_quote_in_name.cdb"
                                                  << "Key"
                                                  << "12\" pipe";
        // The lower-case column names here and below resolve to the same columns as their
        // capitalized forms, as these rows expect.
        QTest::newRow("name with characters 128-255")
            << "loan_quote_in_name.cdb"
            << "name" << QString::fromUtf8("12\" Pipe \u00E9\u20AC\u00FF");
        // Numbers, percentages and units are kept as the text the file holds, with no conversion.
        QTest::newRow("rate") << "loan_reccnt_no_blank.cdb"
                              << "APR"
                              << "6.500";
        QTest::newRow("percentage tax") << "loan_reccnt_no_blank.cdb"
                                        << "Tax"
                                        << "%1.25";
        QTest::newRow("unit in parentheses") << "loan_reccnt_no_blank.cdb"
                                             << "PmtType"
                                             << "(monthly)";
        QTest::newRow("identity") << "loan_reccnt_no_blank.cdb"
                                  << "REC_ID"
                                  << "0x00A1B2C3";
    }
    void valuesAsRead()
    {
        // Each row only reads; nothing here saves, so the fixture on disk is unchanged.
        QFETCH(QString, fixture);
        QFETCH(QString, column);
        QFETCH(QString, value);
        auto loans = load(fixture);
        QVERIFY(loans);
        // With the Key sort the first record is the one with the lowest key in the fixture.
        loans->Records().moveFirst();
        QCOMPARE(loans->Records().value(column).toString(), value);
    }

    void deletedRecordStaysHiddenAndInTheFile()
    {
        auto loans = load(QStringLiteral("loan_deleted_record.cdb"));
        // The fixture has three records; condo is the deleted one, so only cabin and house are
        // visible.
        QCOMPARE(visibleKeys(loans->Records()), QStringList({"cabin", "house"}));
        loans->Records().moveFirst();
        // find runs under the filter, so a deleted record cannot be found and the cursor ends at
        // eof.
        loans->Records().find(QStringLiteral("Key = 'condo'"));
        QVERIFY(loans->Records().eof());
        QVERIFY(save(*loans));
        // The deleted record's line is still written, leading CR LF and all, so it is not the
        // first record line.
        QVERIFY(fileBytes(loanPath()).contains("\r\n0x00000002,0x0002,\"condo\",\"Condo\","));
    }

    // Blanks around an identity or a status are not part of it: " 0x0002" stays deleted. A value that is not
    // valid even without them is kept whole, written back as it came, and goes to the error log with its
    // file, line and column.
    void idsAndStatusesAsRead()
    {
        // The fixture has valid identities and statuses padded with blanks, plus one status and
        // one identity that stay invalid after trimming.
        const QString fixture = QStringLiteral("loan_padded_and_invalid_ids.cdb");
        auto loans = load(fixture);
        QVERIFY(loans);
        Recordset &records = loans->Records();
        // The padded " 0x0002" record is treated as deleted and hidden, so only house and lake
        // stay visible.
        QCOMPARE(visibleKeys(records), QStringList({"house", "lake"}));
        records.moveFirst();
        // An invalid status is kept as the text it was, not cleared or replaced.
        QCOMPARE(records.text(QStringLiteral("STATUS")), QStringLiteral("0x00022"));
        records.moveNext();
        // The trailing blank stays part of the invalid identity, since it was not valid even
        // without it.
        QCOMPARE(records.text(QStringLiteral("REC_ID")), QStringLiteral("0x0000000400 "));
        // Both invalid values go into one log entry that names the file, then one line per value
        // with its file line, column and column name.
        const QByteArray log = fileBytes(m_dir->filePath(QStringLiteral("errorlog.txt")));
        QVERIFY2(log.contains(
                     "Error Information:\r\nValues of " + loans->fileName().toUtf8()
                     + " were not loaded as the file holds them:\r\n"
                       "Line 32, column 2 (STATUS): \"0x00022\" is not a valid status; kept as it is.\r\n"
                       "Line 33, column 1 (REC_ID): \"0x0000000400 \" is not a valid record identity; kept "
                       "as it is.\r\n---"),
                 log.constData());
        // The save must write the invalid values back untouched.
        QVERIFY(save(*loans));
        // Only padding around valid values is expected to change on save: " 0x00000001 , 0x0002,"
        // is written as "0x00000001,0x0002,".
        QByteArray expected = recordLines(fileBytes(fixturePath(fixture)));
        expected.replace(" 0x00000001 , 0x0002,", "0x00000001,0x0002,");
        expected.replace("0x00000002,0x0002 ,", "0x00000002,0x0002,");
        QCOMPARE(recordLines(fileBytes(loanPath())), expected);
    }

    // The error log quotes a value cut on load as the file holds it, "%1"-like text and all.
    void cutValueIsLoggedAsItIs()
    {
        // 29 characters of text with %-placeholders plus 32 x gives 61 characters, longer than the
        // 50 the Name column holds.
        const QByteArray name = "50% down %1 and %2, rate %L3 " + QByteArray(32, 'x');
        // Name is the fourth value; 21 empty values follow, so the line has 25 values.
        QByteArray line = "0x00000001,0x0000,\"k\",\"" + name + "\"";
        // The empty values pad the line out to the full count, so only the Name is cut.
        for (int i = 0; i < 21; ++i)
            line += ",\"\"";
        QVERIFY(writeBytes(loanPath(), standardHeader(1) + line + CrLf));
        // An empty fixture name loads the file written just above.
        auto loans = load(QString());
        QVERIFY(loans);
        // The log quotes at most 60 characters and then "...", and the %1, %2 and %L3 in the name
        // must not be replaced by anything.
        const QByteArray log = fileBytes(m_dir->filePath(QStringLiteral("errorlog.txt")));
        QVERIFY2(log.contains("\r\nLine 30, column 4 (Name): \"" + name.left(60)
                              + "...\" cut to 50 characters.\r\n"),
                 log.constData());
    }

    void addedThenDeletedNeverReachesTheFile()
    {
        // The header-only fixture starts the table empty, so every record in the saved file comes
        // from this test.
        auto loans = load(QStringLiteral("loan_header_only.cdb"));
        Recordset &records = loans->Records();
        addLoan(records, SyncStatus::StatusAdded, QStringLiteral("Boat"));
        addLoan(records, SyncStatus::StatusAdded, QStringLiteral("Attic"));
        records.moveFirst();
        // Keys were stored lower-case by addLoan, hence 'boat' and not 'Boat'.
        records.find(QStringLiteral("Key = 'boat'"));
        // A record added and deleted before any save leaves no line at all, unlike a deleted
        // record read from the file.
        records.deleteRecord();
        QVERIFY(save(*loans));
        const QByteArray file = fileBytes(loanPath());
        // The count is 1: only Attic remains.
        QVERIFY(file.startsWith(standardHeader(1)));
        QVERIFY(file.contains("0x00000000,0x0008,\"attic\",\"Attic\","));
        QVERIFY(!file.contains("boat"));
    }

    void savesWriteTheSameBytesInSortOrder()
    {
        // The fixture holds cabin and house; Barn and Dock are added between them in key order.
        auto loans = load(QStringLiteral("loan_blank_and_short_lines.cdb"));
        Recordset &records = loans->Records();
        addLoan(records, SyncStatus::StatusAdded, QStringLiteral("Barn"));
        addLoan(records, SyncStatus::StatusAdded, QStringLiteral("Dock"));
        // The second sort key keeps the order fixed if two keys were ever equal.
        records.setSort(QStringLiteral("Key ASC, Name ASC"));
        QVERIFY(save(*loans));
        const QByteArray first = fileBytes(loanPath());
        // A second save of the same table must give the same bytes, so nothing in the output
        // depends on the first save.
        QVERIFY(save(*loans));
        QCOMPARE(fileBytes(loanPath()), first);
        // Four record lines plus the empty piece after the final CR LF give five pieces when split
        // on LF.
        const QList<QByteArray> lines = recordLines(first).split('\n');
        QCOMPARE(lines.size(), 5);
        // The expected key order, each quoted as it is written in the file.
        const char *order[] = {"\"barn\"", "\"cabin\"", "\"dock\"", "\"house\""};
        for (int i = 0; i < 4; ++i)
            QVERIFY2(lines.at(i).contains(order[i]), lines.at(i).constData());
    }

    void missingFileIsReported()
    {
        // Nothing is copied, so the loan file does not exist when loading starts.
        const QString path = m_program.DataPath + DataSource1::FileName;
        // Error 53 is expected, with the path in the shown message. The double blank after "=" is
        // part of the expected text.
        m_ui->expectMessage(
            QStringLiteral("An error occurred while loading data source 1.\r\n\r\nErrorCode =  53 (File not "
                           "found)\r\n\r\n"
                           "If this is a new install, try synchronizing your handheld again. Also, you may "
                           "need the MDAC "
                           "update from our support page.\r\n\r\nFilename = ")
                + path
                + QStringLiteral(
                    "\r\n\r\nIf you continue to get this error,\r\ncheck www.orlenquist.example for support "
                    "on this product.\r\n\r\nIf a solution cannot be found online,\r\nthen e-mail tech "
                    "support at support@orlenquist.example."),
            QStringLiteral("Error"), MsgButtons::OK, MsgIcon::None);
        // A load that fails returns null, after the scripted message has been consumed.
        QVERIFY(!load(QString()));
        // The log entry holds the error but not the path line of the shown message.
        const QByteArray log = fileBytes(m_dir->filePath(QStringLiteral("errorlog.txt")));
        QVERIFY(log.contains(
            "An error occurred while loading data source 1.\r\n\r\nErrorCode =  53 (File not found)\r\n"));
        QVERIFY(!log.contains("Filename"));
        // A failed load must not create the loan file.
        QVERIFY(!QFile::exists(path));
    }

    void unreadableFileIsReported()
    {
        // A folder with the loan file's name makes the path exist but not open as a file, which
        // gives error 75 rather than 53.
        QDir(m_dir->path()).mkdir(DataSource1::FileName);
        m_ui->expectMessage(
            QStringLiteral(
                "An error occurred while loading data source 1.\r\n\r\nErrorCode =  75 (Path/File access "
                "error: the file is not a regular file (a folder, a pipe or a device))"
                "\r\n\r\nIf this is a new install, try synchronizing your handheld again. Also, you may need "
                "the MDAC update from our support page.\r\n\r\nFilename = ")
                + m_program.DataPath + DataSource1::FileName
                + QStringLiteral(
                    "\r\n\r\nIf you continue to get this error,\r\ncheck www.orlenquist.example for support "
                    "on this product.\r\n\r\nIf a solution cannot be found online,\r\nthen e-mail tech "
                    "support at support@orlenquist.example."),
            QStringLiteral("Error"), MsgButtons::OK, MsgIcon::None);
        // The scripted message must match in full, and the load returns null.
        QVERIFY(!load(QString()));
    }

    // With no header on disk to carry forward, the whole header is written with the current counts.
    void noOldHeaderGivesTheFullHeader_data()
    {
        // An empty row value means the file is removed and not written again.
        QTest::addColumn<QByteArray>("oldFile"); // empty: the file is gone
        QTest::newRow("file removed since loading") << QByteArray();
        // A file with record lines but no header lines gives the saver nothing to carry forward.
        QTest::newRow("file without header lines") << QByteArray("0x1,0x0000,\"x\"\r\n");
    }
    void noOldHeaderGivesTheFullHeader()
    {
        QFETCH(QByteArray, oldFile);
        // Loaded first, so the table holds three records (one deleted) before the file on disk
        // changes under it.
        auto loans = load(QStringLiteral("loan_deleted_record.cdb"));
        // The file is removed after loading; the table keeps what it read.
        QVERIFY(QFile::remove(loanPath()));
        if (!oldFile.isEmpty())
            QVERIFY(writeBytes(loanPath(), oldFile));
        // The save falls back to the standard header with the table's count of 3, deleted record
        // included.
        QVERIFY(save(*loans));
        QCOMPARE(fileBytes(loanPath()),
                 standardHeader(3)
                     + recordLines(fileBytes(fixturePath(QStringLiteral("loan_deleted_record.cdb")))));
    }

    // A write that fails part-way (the disk is full) leaves the old loan file whole, and the preferences are
    // written all the same.
    void failedWriteLeavesTheOldFileWhole()
    {
        // Starts from the deleted-record fixture: two visible records and one deleted.
        auto loans = load(QStringLiteral("loan_deleted_record.cdb"));
        Recordset &records = loans->Records();
        // Fifty added loans make the new file larger than the old one by more than the 100 bytes
        // of slack the limit allows.
        for (int i = 0; i < 50; ++i)
            addLoan(records, SyncStatus::StatusAdded, QStringLiteral("Extra %1").arg(i));
        DataSourcePrefs1 prefs(m_program);
        // A changed preference makes the preferences file actually rewritten under the limit.
        prefs.SetPref(QStringLiteral("escrow_tax"), QStringLiteral("2"), QStringLiteral("4"));
        // Read before the save so it can be compared with the file afterwards.
        const QByteArray before = fileBytes(loanPath());
        QString error;
        bool saved = true;
        {
            // Room for the preferences and the old loan file, not for the new one.
            FileSizeLimit limit(before.size() + 100);
            // Where the size limit cannot be set the test is skipped rather than run without it.
            if (!limit.isActive())
                QSKIP("the file size limit cannot be set here");
            // The limit object is destroyed at the end of this block, right after the save.
            saved = loans->SaveDBs(prefs, &error);
        }
        // The save reports failure, and the error text starts with the loan file's path.
        QVERIFY(!saved);
        QVERIFY2(
            error.startsWith(m_program.DataPath + DataSource1::FileName + QStringLiteral(" was not saved: ")),
            qPrintable(error));
        // The loan file on disk is byte for byte what it was before the save.
        QCOMPARE(fileBytes(loanPath()), before);
        // The changed preference was written even though the loan file was not.
        QVERIFY(fileBytes(prefsPath()).contains("\r\n0x00000000,0x0008,\"escrow_tax\",\"4\","));
        // Only the loan file and the preferences file are in the folder.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden).size(),
                 2); // no temporary file left
        QCOMPARE(records.filter(), ListFilter);
        // Two visible records from the fixture plus the 50 added: the failed save leaves the table
        // as it was.
        QCOMPARE(records.recordCount(), 52);
    }

    // The file goes out a block at a time: a failure after several blocks have been written, or a value
    // deep in the table that the file cannot carry, still leaves the old file whole and no temporary file.
    void stoppedPartWayLeavesTheOldFileWhole_data()
    {
        QTest::addColumn<bool>("refusedValue");
        QTest::newRow("the disk fills after several blocks") << false;
        QTest::newRow("a value refused near the end") << true;
    }
    void stoppedPartWayLeavesTheOldFileWhole()
    {
        // One row fills the disk part-way through; the other plants a value the writer must
        // refuse.
        QFETCH(bool, refusedValue);
        // The fixture gives two visible records; 800 are added below.
        auto loans = load(QStringLiteral("loan_deleted_record.cdb"));
        Recordset &records = loans->Records();
        // A 500-character note on each of 800 records makes the new file well over 400,000 bytes.
        const QString note = QString(500, QLatin1Char('n'));
        for (int i = 0; i < 800; ++i) {
            // Zero-padded numbers keep the added keys in numeric order under the Key sort, so
            // "extra 0799" sorts last.
            addLoan(records, SyncStatus::StatusAdded,
                    QStringLiteral("Extra %1").arg(i, 4, 10, QLatin1Char('0')));
            // The note is set after addLoan's update, so a second update commits it.
            records.setValue(QStringLiteral("Note"), note);
            records.update();
        }
        // Read before the save so it can be compared with the file afterwards.
        const QByteArray before = fileBytes(loanPath());
        QString error;
        bool saved = true;
        // The refused-value row never sets a size limit, so it also runs where the limit cannot be
        // set.
        if (refusedValue) {
            // A value that reached the table without its check (as no command lets one): the writer's own
            // guard refuses it when its line comes.
            records.setValueCheck(nullptr);
            // The filter is cleared for the find and set back to ListFilter before the save, as
            // the final filter check expects.
            records.setFilter(QString());
            records.moveFirst();
            records.find(QStringLiteral("Key = 'extra 0799'"));
            QVERIFY(!records.eof());
            // The line break belongs to the last record in key order, so the writer meets it only
            // after the other lines.
            records.setValue(QStringLiteral("Name"), QStringLiteral("two\r\nlines"));
            records.update();
            records.setFilter(ListFilter);
            saved = save(*loans, &error);
            QVERIFY2(error.contains(QStringLiteral("contains a line break")), qPrintable(error));
        } else {
            // Room for the old file and the preferences, and for a few of the new file's blocks.
            FileSizeLimit limit(200 * 1024);
            if (!limit.isActive())
                QSKIP("the file size limit cannot be set here");
            saved = save(*loans, &error);
            QVERIFY2(error.contains(QStringLiteral("File too large")), qPrintable(error));
        }
        QVERIFY(!saved);
        QVERIFY2(
            error.startsWith(m_program.DataPath + DataSource1::FileName + QStringLiteral(" was not saved: ")),
            qPrintable(error));
        // In both rows the old file survives byte for byte.
        QCOMPARE(fileBytes(loanPath()), before);
        // Two files remain: the loan file and the preferences file, and no temporary one.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
        QCOMPARE(records.filter(), ListFilter);
        // Two visible fixture records plus 800 added.
        QCOMPARE(records.recordCount(), 802);
    }

    void targetThatIsAFolderFailsTheSave()
    {
        auto loans = load(QStringLiteral("loan_header_only.cdb"));
        // The file is replaced by a folder after loading, so only the save meets it.
        QVERIFY(QFile::remove(loanPath()));
        QVERIFY(QDir(m_dir->path()).mkdir(DataSource1::FileName));
        QString error;
        // The save fails, and its error is about the loan file alone.
        QVERIFY(!save(*loans, &error));
        QVERIFY2(
            error.startsWith(m_program.DataPath + DataSource1::FileName + QStringLiteral(" was not saved: ")),
            qPrintable(error));
        // The preferences file is not named in the error.
        QVERIFY(!error.contains(DataSourcePrefs1::FileName));
        // The folder is still in place after the failed save.
        QVERIFY(QFileInfo(loanPath()).isDir());
    }

    void valuesTheFileCannotCarryAreRefused_data()
    {
        // Each row gives a column, a value and the message expected from valueProblem; an empty
        // message means the value is accepted.
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        // A value containing the quote, comma, quote sequence in a row is refused.
        QTest::newRow("quote-comma-quote")
            << "Name"
            << "My \",\" place"
            << "The Name cannot be saved because it contains a double quote, a comma and "
               "a double quote in a row (\",\").";
        // A value that ends in a quote followed by a comma is refused.
        QTest::newRow("ends in quote-comma")
            << "note"
            << "Call \"Bob\","
            << "The Note cannot be saved because it ends with a double quote followed by "
               "a comma (\",).";
        QTest::newRow("line break outside the note")
            << "Name"
            << "a\r\nb"
            << "The Name cannot be saved because it contains a line break.";
        // A note may hold CR LF but not a lone LF.
        QTest::newRow("bare LF in the note")
            << "Note"
            << "a\nb"
            << "The Note cannot be saved because it contains a line break other than "
               "CR LF.";
        // é is accepted but the snowman is not: the message names the first character the data
        // files cannot hold.
        QTest::newRow("character outside the code page")
            << "Name" << QString::fromUtf8("Caf\u00E9 \u2603")
            << QString::fromUtf8(
                   "The Name cannot be saved because it contains the character \"\u2603\" (U+2603), which "
                   "the data files cannot hold.");
        // 51 characters against the 50 that Name holds.
        QTest::newRow("too long") << "Name" << QString(51, QLatin1Char('n'))
                                  << "The Name cannot be saved because it is longer than 50 characters.";
        // A loan field is named by the caption the user sees, not by its column.
        QTest::newRow("loan amount too long")
            << "Prin" << QString(12, QLatin1Char('9'))
            << "The Loan Amt cannot be saved because it is longer than 11 characters.";
        QTest::newRow("rate basis with quote-comma-quote")
            << "USCAN"
            << "US\",\""
            << "The US/CAN cannot be saved because it contains a double quote, a comma and a double quote in "
               "a "
               "row (\",\").";
        // An identity may not contain a comma at all.
        QTest::newRow("comma in the identity") << "REC_ID"
                                               << "0x1,2"
                                               << "The REC_ID cannot be saved because it contains a comma.";
        // Quotes, commas and CR LF in the note are all accepted when none of the refused sequences
        // occurs.
        QTest::newRow("accepted: quotes, commas, CR LF in the note") << "Note"
                                                                     << "\"a\",b \"\"\r\n,\""
                                                                     << "";
        QTest::newRow("accepted: 1000 characters of note") << "Note" << QString(1000, QLatin1Char('x')) << "";
    }
    void valuesTheFileCannotCarryAreRefused()
    {
        QFETCH(QString, column);
        QFETCH(QString, value);
        QFETCH(QString, message);
        // Loads a one-record fixture and works on its first record.
        auto loans = load(QStringLiteral("loan_reccnt_no_blank.cdb"));
        Recordset &records = loans->Records();
        records.moveFirst();
        // valueProblem gives the same message that setValue then throws, so callers can check a
        // value before setting it.
        QCOMPARE(records.valueProblem(column, value), message);
        const QString before = records.value(column).toString();
        // An accepted value is stored as given; a refused one throws and leaves the old value in
        // place.
        try {
            records.setValue(column, value);
            QVERIFY(message.isEmpty());
            QCOMPARE(records.value(column).toString(), value);
        } catch (const AppError &e) {
            QCOMPARE(e.number(), RecordsetError::ValueRefused);
            QCOMPARE(e.description(), message);
            QCOMPARE(records.value(column).toString(), before);
        }
    }

    // Whatever the table takes, the file gives back: random values with quotes, commas, CR LF, backslashes
    // and characters 128-255 are saved and loaded again, and compared.
    void randomValuesReadBackUnchanged()
    {
        auto loans = load(QStringLiteral("loan_header_only.cdb"));
        Recordset &records = loans->Records();
        // A fixed seed makes every run generate the same values, so a failure can be repeated.
        QRandomGenerator random(20240115);
        // Pieces a value is made of: the grammar's characters, line breaks whole and split, the \n escape.
        const QStringList pieces {"\"",  "\"", ",", ",", "\r\n", "\r", "\n", "\\",
                                  "\\n", " ",  "a", "B", "#",    "'",  "*",  "%"};
        // Builds a value of up to maxLength characters from random pieces and random characters in
        // the 128-255 range.
        auto randomText = [&](int maxLength) {
            QString text;
            // The target length runs from 0 up to maxLength, so empty values are tried too.
            const int length = random.bounded(maxLength + 1);
            while (text.size() < length) {
                // 16 pieces plus 4 extra picks: 4 draws in 20 give a character from the 128-255
                // range.
                const int pick = random.bounded(int(pieces.size()) + 4);
                // Otherwise one of the characters of bytes 128-255.
                text += pick < pieces.size()
                    ? pieces.at(pick)
                    : AnsiCodec::decode(QByteArray(1, char(0x80 + random.bounded(0x80))));
            }
            // A two-character piece such as "\r\n" or "\\n" can overshoot the target by one, so
            // the text is cut back to maxLength.
            return text.left(maxLength);
        };
        // The count of columns is used for every row, so each value is set or refused by column
        // index.
        const int columns = records.fieldCount();
        QList<QStringList> expected;
        int taken = 0;
        int refused = 0;
        // 400 records give enough draws that both counts pass their floors below.
        for (int r = 0; r < 400; ++r) {
            records.addNew();
            // Columns start as empty strings, which is what a refused value leaves in the table.
            QStringList stored(columns);
            // A unique zero-padded key in column 2 makes the Key sort on reload return rows in the
            // order they were made.
            stored[2] = QStringLiteral("key %1").arg(r, 4, 10, QLatin1Char('0')); // keeps the order known
            records.setValue(2, stored[2]);
            for (int column = 0; column < columns; ++column) {
                if (column == 2)
                    continue;
                // Values are at most 40 characters, or fewer where the column is smaller.
                const QString text = randomText(qMin(records.fieldSize(column), 40));
                // A value the check refuses must also make setValue throw; its column then stays
                // empty.
                if (!records.valueProblem(column, text).isEmpty()) {
                    ++refused;
                    QVERIFY_THROWS_EXCEPTION(AppError, records.setValue(column, text));
                    continue;
                }
                records.setValue(column, text);
                stored[column] = text;
                ++taken;
            }
            // Commits the record before the next addNew.
            records.update();
            expected.append(stored);
        }
        // Both kinds occur often: values taken, and values refused.
        QVERIFY2(taken > 2000 && refused > 1000, qPrintable(QStringLiteral("%1 %2").arg(taken).arg(refused)));
        // The save must succeed, since every value in the table passed its check.
        QVERIFY(save(*loans));

        // Reloads the saved file into a new table.
        auto again = load(QString());
        QVERIFY(again);
        // Clearing the filter shows every record, whatever status text a random value left in the
        // status column.
        again->Records().setFilter(QString());
        QCOMPARE(again->Records().recordCount(), 400);
        int r = 0;
        for (again->Records().moveFirst(); !again->Records().eof(); again->Records().moveNext(), ++r) {
            for (int column = 0; column < columns; ++column) {
                // Every value taken comes back unchanged (a note's "\\n", which would not, is refused).
                QCOMPARE(again->Records().value(column).toString(), expected.at(r).at(column));
            }
        }
    }

    // A value read from the file is taken without the save's check: whatever a line holds, the table keeps
    // only what the file carries back. Random lines of the grammar's pieces, with values longer than their
    // columns (a cut one may end in ", and is refused), load; every value passes the check, the save
    // succeeds, and the saved file loads back to the same values and saves to the same bytes.
    void randomLinesLoadOnlyWhatTheFileCarries()
    {
        // The Price value in the file reads 123456789",xyz; cut to 11 characters it becomes
        // 123456789", which ends in a quote and comma.
        const QByteArray cutLine = "0x00000001,0x0000,\"cut\",\"Cut\",\"123456789\"\",xyz\",\"\"\r\n";
        // A fixed seed makes the same file every run.
        QRandomGenerator random(20261214);
        // The pieces include whole value separators, doubled quotes, the \n escape split and
        // whole, a status-like value and two single bytes in the 128-255 range.
        const QList<QByteArray> pieces {"\"", "\"", ",",      "\",\"", "\",\"", "\\n", "\\",   "n",
                                        " ",  "#",  "0x0002", "\"\"",  "a",     "B",   "\xe9", "\x80"};
        // Joins the given number of pieces drawn at random into one value.
        auto randomText = [&](int pieceCount) {
            QByteArray text;
            for (int i = 0; i < pieceCount; ++i)
                text += pieces.at(random.bounded(int(pieces.size())));
            return text;
        };
        // First a price cut to its 11 characters, which then ends in ",: refused, so it stays empty.
        QByteArray file = standardHeader(601) + cutLine;
        // 600 random lines follow the cut line, which matches the 601 in the header.
        for (int r = 0; r < 600; ++r) {
            // Mostly lines of 25 values, some with fewer or more; long values now and then.
            const int values = 20 + random.bounded(10);
            // The first two values are left unquoted and hold up to two pieces each, then the
            // quoted key that makes every line unique.
            QByteArray line = randomText(random.bounded(3)) + ',' + randomText(random.bounded(3)) + ",\"key "
                + QByteArray::number(r);
            // Each further value is either 0 to 5 pieces, or 40 pieces one time in four, so some
            // values exceed their columns.
            for (int v = 3; v < values; ++v)
                line += "\",\"" + randomText(random.bounded(4) == 0 ? 40 : random.bounded(6));
            // The first value can start with the "#" piece, which would make the line a header
            // line.
            if (line.startsWith('#'))
                line.prepend(' '); // a record line still, not a header line
            // The closing quote ends the last value, and CR LF ends the line.
            file += line + "\"\r\n";
        }
        // Written directly, not through writeBytes, so the random bytes reach the file exactly as
        // built.
        QFile loanFile(loanPath());
        QVERIFY(loanFile.open(QIODevice::WriteOnly));
        loanFile.write(file);
        loanFile.close();

        auto loans = load(QString());
        QVERIFY(loans);
        Recordset &records = loans->Records();
        records.setFilter(QString());
        // All 601 lines load, the cut line included.
        QCOMPARE(records.recordCount(), 601);
        QList<QStringList> loaded;
        for (records.moveFirst(); !records.eof(); records.moveNext()) {
            QStringList row;
            // Every value as loaded must pass the same check a user's value would, whatever its
            // line held.
            for (int column = 0; column < records.fieldCount(); ++column) {
                row << records.text(column);
                QVERIFY2(records.valueProblem(column, row.last()).isEmpty(),
                         qPrintable(records.valueProblem(column, row.last())));
            }
            loaded << row;
        }
        records.moveFirst();
        // The cut record stays findable by its key; only its refused Price is empty.
        records.find(QStringLiteral("Key = 'cut'"));
        QVERIFY(!records.eof());
        QCOMPARE(records.text(QStringLiteral("Price")), QString());
        // The log quotes the cut value, then gives the message the check would give for it.
        QVERIFY(
            fileBytes(m_dir->filePath(QStringLiteral("errorlog.txt")))
                .contains("Line 30, column 5 (Price): \"123456789\",\" not loaded: The Sales Price cannot be "
                          "saved because it ends with a double quote followed by a comma (\",)."));
        // The save must succeed, since every value in the table passes the check.
        QVERIFY(save(*loans));
        const QByteArray saved = fileBytes(loanPath());

        // The saved file is loaded again and compared value by value with the first load.
        auto again = load(QString());
        QVERIFY(again);
        Recordset &reloaded = again->Records();
        reloaded.setFilter(QString());
        // Saving neither drops nor adds records.
        QCOMPARE(reloaded.recordCount(), 601);
        int r = 0;
        for (reloaded.moveFirst(); !reloaded.eof(); reloaded.moveNext(), ++r) {
            for (int column = 0; column < reloaded.fieldCount(); ++column)
                QCOMPARE(reloaded.text(column), loaded.at(r).at(column));
        }
        // A save of the reloaded table gives the same bytes, so loading and saving change nothing
        // once the values pass the check.
        QVERIFY(save(*again));
        QCOMPARE(fileBytes(loanPath()), saved);
    }
};

QTEST_GUILESS_MAIN(tst_DataSource1)
#include "tst_datasource1.moc"
