// Retrieving the handheld's data and transferring the PC's, with stand-ins for the two transfer tools.
#include "HandheldTransfer.h"
#include "MaintenanceRig.h"
#include "StandInTool.h"

#include <QDir>
#include <QFileInfo>

using namespace platform;

namespace {

// Tests RetrieveFromHandheld and TransferToHandheld against a MaintenanceRig that supplies the
// program's paths, a scripted person who answers the expected messages, and a main window that
// counts save and end calls. Each test puts a StandInTool script under one of the two tool names
// below into the program's app folder and queues the messages the person must see, in order. It
// then runs one operation and checks what the script recorded or did to files, the RetrieveDone
// flag, the counters and the reported errors. Retrieval asks first, runs its tool, and on success
// ends the program without saving. Transfer asks, saves all, deletes the data folder's .cdi files,
// and only then runs its tool.
const QString RetrieveTool = QStringLiteral("ZELKppc2cdb.exe");
const QString TransferTool = QStringLiteral("ZELKcdi2ppc.exe");

// The texts are compared exactly, so the \r\n breaks and the upper-case words must match what the
// code shows.
const QString RetrieveQuestion = QStringLiteral("This transfer will OVERWRITE the PC data.\r\n\r\nPlease "
                                                "make sure your handheld is connected to the PC.");
const QString Retrieved
    = QStringLiteral("The data has been retrieved,\r\nQuandrivol Zuza must be restarted.\r\n\r\n"
                     "Click OK to close Quandrivol Zuza");
const QString TransferQuestion = QStringLiteral(
    "This transfer will OVERWRITE the HANDHELD data.\r\n\r\nPlease make sure your handheld is connected to "
    "the PC.\r\n\r\nAlso, make sure Quandrivol Zuza is closed on the handheld.");

// Queues the retrieve confirmation with the chosen answer: OK goes on to the tool, Cancel must
// stop before it.
void expectRetrieveQuestion(Person &ui, MsgAnswer answer)
{
    ui.expectMessage(RetrieveQuestion, QStringLiteral("Retrieve Data from Handheld"), MsgButtons::OKCancel,
                     MsgIcon::None, answer);
}

void expectTransferQuestion(Person &ui, MsgAnswer answer)
{
    ui.expectMessage(TransferQuestion, QStringLiteral("Transfer Data to Handheld"), MsgButtons::OKCancel,
                     MsgIcon::None, answer);
}

} // namespace

class tst_HandheldTransfer : public QObject
{
    Q_OBJECT
private slots:
    // Whatever the folders are called, each tool gets exactly its arguments, started without a shell (which
    // would split or expand them), in the program's own working folder.
    void toolArguments_data()
    {
        // Each row gives the data folder and the app folder names that MaintenanceRig builds the
        // program's paths from.
        QTest::addColumn<QString>("dataFolder");
        QTest::addColumn<QString>("appFolder");
        QTest::newRow("plain") << QStringLiteral("data") << QStringLiteral("app");
        QTest::newRow("blanks") << QStringLiteral("My  Loan Data")
                                << QStringLiteral("Program Files (x86)/Quandrivol");
        // Shell metacharacters, variable references and a backquoted command: any of them would be
        // split, expanded or run if a shell saw them.
        QTest::newRow("punctuation") << QStringLiteral("a&b;c,(d)!$HOME %PATH% #=[x]{y}~`id`^@+|<>*?")
                                     << QStringLiteral("app;rm -rf");
        // Off Windows the arguments go as a list: no quoting to get wrong.
        QTest::newRow("double quotes") << QStringLiteral("dq \"quoted\" x") << QStringLiteral("app \" x");
        // The names lie outside ASCII and must reach the tool unchanged.
        QTest::newRow("characters 128-255")
            << QString::fromUtf8("Donn\u00e9es \u00a3\u00a9\u00bd \u00c0\u00ff\u0080")
            << QString::fromUtf8("Pr\u00f6gramm");
    }
    void toolArguments()
    {
        QFETCH(QString, dataFolder);
        QFETCH(QString, appFolder);
        MaintenanceRig rig(dataFolder, appFolder);
        const StandInTool retrieve(rig.program.AppPath, RetrieveTool);
        const StandInTool transfer(rig.program.AppPath, TransferTool);
        // DataPath ends in a slash, as DataPath + file name at 82 shows, and retrieve gets the
        // folder without it: ".../data/" becomes ".../data".
        QString dataNoSlash = rig.program.DataPath;
        dataNoSlash.chop(1);

        expectRetrieveQuestion(rig.ui, MsgAnswer::OK);
        rig.ui.expectMessage(Retrieved, QStringLiteral("Retrieve Data from Handheld"), MsgButtons::OK,
                             MsgIcon::None);
        RetrieveFromHandheld(rig.program, rig.main);
        // The recorded list starts with the working folder the tool saw, which must be the test's
        // current path, followed by the exact arguments in order.
        QCOMPARE(retrieve.recorded(),
                 QStringList({QDir::currentPath(), "-DestinationFolder", dataNoSlash, "-CreatorId", "QVTR",
                              "-TransferAll"}));

        expectTransferQuestion(rig.ui, MsgAnswer::OK);
        TransferToHandheld(rig.program, rig.main);
        // Transfer gets DataPath with its slash plus a literal "*.cdb" that nothing may expand.
        // "-CreatorID" here and "-CreatorId" for retrieve are each checked exactly as written.
        QCOMPARE(transfer.recorded(),
                 QStringList({QDir::currentPath(), "-DbFile", rig.program.DataPath + QStringLiteral("*.cdb"),
                              "-CreatorID", "QVTR"}));
        rig.verifyDone();
    }

    void retrieveCancelled()
    {
        MaintenanceRig rig;
        const StandInTool retrieve(rig.program.AppPath, RetrieveTool);
        expectRetrieveQuestion(rig.ui, MsgAnswer::Cancel);
        RetrieveFromHandheld(rig.program, rig.main);
        // After Cancel the tool never starts, RetrieveDone stays false and the program is not
        // ended.
        QVERIFY(!retrieve.ran());
        QVERIFY(!rig.program.RetrieveDone);
        QCOMPARE(rig.main.endCalls, 0);
        QVERIFY(rig.ui.busyCalls > 0); // shown while asking, and back to normal
        QVERIFY(rig.ui.shown.last().defaultButton == MsgDefault::Second); // Enter keeps the PC data
        rig.verifyDone();
    }

    // The tool's files replace the data files; the program is told not to save and ends.
    void retrieveEndsTheProgram()
    {
        MaintenanceRig rig;
        // The data folder holds "Old" and the app folder holds the handheld's copy, so the test
        // can see which one ends up in the data file.
        rig.write(rig.program.DataPath + QStringLiteral("QuandrivolDB.cdb"), loanFile("Old"));
        rig.write(rig.program.AppPath + QStringLiteral("handheld.cdb"), loanFile("Handheld"));
        // $0 is the script itself, so its dirname is the app folder. $2 is the second argument,
        // which toolArguments shows is the data folder without its slash, so the script copies the
        // handheld file over the data file.
        const StandInTool retrieve(rig.program.AppPath, RetrieveTool,
                                   "cp \"$(dirname \"$0\")/handheld.cdb\" \"$2/QuandrivolDB.cdb\"");
        expectRetrieveQuestion(rig.ui, MsgAnswer::OK);
        rig.ui.expectMessage(Retrieved, QStringLiteral("Retrieve Data from Handheld"), MsgButtons::OK,
                             MsgIcon::None);
        RetrieveFromHandheld(rig.program, rig.main);
        QCOMPARE(rig.read(rig.program.DataPath + QStringLiteral("QuandrivolDB.cdb")), loanFile("Handheld"));
        QVERIFY(rig.program.RetrieveDone);
        // Exactly one end and no save: a save would write the old tables over the file the tool
        // just copied in.
        QCOMPARE(rig.main.endCalls, 1);
        QCOMPARE(rig.main.saveCalls, 0);
        rig.verifyDone();
    }

    // A tool that is missing, cannot be started or crashes: reported with its path and why; no claim that
    // the data was retrieved, the program goes on and its files are as they were.
    void retrieveToolFails_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("reason");
        // Each reason is a substring the error must contain; the "not executable" one ends in ":
        // ", since the platform's own reason follows it.
        QTest::newRow("missing") << "missing"
                                 << "was not found";
        QTest::newRow("not executable") << "not executable"
                                        << "did not run to its end: ";
        QTest::newRow("crashes") << "crashes"
                                 << "crashed";
        QTest::newRow("exits with 2") << "exits 2"
                                      << "failed with the exit code 2.";
    }
    void retrieveToolFails()
    {
        QFETCH(QString, how);
        QFETCH(QString, reason);
        // A data folder with a blank in its name, so the reported tool path carries that blank.
        MaintenanceRig rig(QStringLiteral("my data"));
        const QString db = rig.program.DataPath + QStringLiteral("QuandrivolDB.cdb");
        rig.write(db, loanFile("Kept"));
        const QString toolPath = rig.program.AppPath + RetrieveTool;
        // The "missing" row creates no tool at all.
        if (how == QLatin1String("not executable")) {
            const StandInTool tool(rig.program.AppPath, RetrieveTool, "exit 0");
            // The script loses its execute permission after being written, so starting it fails.
            QFile::setPermissions(toolPath, QFile::ReadOwner | QFile::WriteOwner);
        } else if (how == QLatin1String("crashes")) {
            // The script sends a segmentation signal to its own shell, so it ends by a signal and
            // not by an exit code.
            const StandInTool tool(rig.program.AppPath, RetrieveTool, "kill -SEGV $$");
        } else if (how == QLatin1String("exits 2")) {
            const StandInTool tool(rig.program.AppPath, RetrieveTool, "exit 2");
        }
        expectRetrieveQuestion(rig.ui, MsgAnswer::OK);
        RetrieveFromHandheld(rig.program, rig.main);
        QCOMPARE(rig.ui.errors.size(), 1);
        const QString error = rig.ui.errors.first();
        QVERIFY2(
            error.startsWith(QStringLiteral("An error occurred while retrieving data from the handheld.")),
            qPrintable(error));
        QVERIFY2(error.contains(toolPath) && error.contains(reason), qPrintable(error));
        QVERIFY(!rig.program.RetrieveDone);
        QCOMPARE(rig.main.endCalls, 0);
        // The data file still holds "Kept": a failed retrieval changes nothing.
        QCOMPARE(rig.read(db), loanFile("Kept"));
        rig.ui.errors.clear();
        rig.verifyDone();
    }

    void transferCancelled()
    {
        MaintenanceRig rig;
        const StandInTool transfer(rig.program.AppPath, TransferTool);
        // A stale .cdi file is put there first, to show that Cancel deletes nothing.
        rig.write(rig.program.DataPath + QStringLiteral("QuandrivolDB.cdi"), "stale");
        expectTransferQuestion(rig.ui, MsgAnswer::Cancel);
        TransferToHandheld(rig.program, rig.main);
        QVERIFY(!transfer.ran());
        // Cancel comes before Save All, so no save happens either.
        QCOMPARE(rig.main.saveCalls, 0);
        QVERIFY(QFile::exists(rig.program.DataPath + QStringLiteral("QuandrivolDB.cdi")));
        QVERIFY(rig.ui.shown.last().defaultButton == MsgDefault::Second);
        rig.verifyDone();
    }

    // Save All runs first; every ".cdi" file is gone before the tool starts (it lists the data folder as
    // it finds it), and nothing else is touched.
    void transferDeletesStaleMergeFiles_data()
    {
        QTest::addColumn<QStringList>("stale");
        QTest::newRow("none") << QStringList();
        // ".old.cdi" is hidden and "OTHER.CDI" is upper case, yet both must be deleted.
        // "notes.cdi.txt" in kept only contains ".cdi", so it must stay.
        QTest::newRow("several, hidden and upper case")
            << QStringList({"QuandrivolDB.cdi", "QuandrivolPrefs.cdi", ".old.cdi", "OTHER.CDI"});
    }
    void transferDeletesStaleMergeFiles()
    {
        QFETCH(QStringList, stale);
        MaintenanceRig rig(QStringLiteral("d\u00e9j\u00e0 vu"));
        const QStringList kept {"QuandrivolDB.cdb", "QuandrivolPrefs.cdb", "notes.cdi.txt",
                                "quandrivolplus.ini"};
        // Each file's content is its own name, so reading it back shows any file that was
        // overwritten or swapped.
        for (const QString &name : kept + stale)
            rig.write(rig.program.DataPath + name, name.toLatin1());
        const StandInTool transfer(rig.program.AppPath, TransferTool,
                                   "ls -A \"$(dirname \"$2\")\" > \"$0.listing\"");
        expectTransferQuestion(rig.ui, MsgAnswer::OK);
        TransferToHandheld(rig.program, rig.main);
        QCOMPARE(rig.main.saveCalls, 1);
        QVERIFY(transfer.ran());
        // Splits the listing on newlines and drops the empty piece left after the last line.
        QStringList listed = QString::fromUtf8(rig.read(transfer.path + QStringLiteral(".listing")))
                                 .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        listed.sort();
        QStringList expected = kept;
        expected.sort();
        // The listing must equal kept exactly: every stale name is gone before the tool runs, and
        // no other file was added or removed.
        QCOMPARE(listed, expected);
        for (const QString &name : kept)
            QCOMPARE(rig.read(rig.program.DataPath + name), name.toLatin1());
        rig.verifyDone();
    }

    // Save All could not save: the handheld would get the data as it was before the changes.
    void transferStopsWhenSaveAllFails()
    {
        MaintenanceRig rig;
        // The main window's Save All now reports failure.
        rig.main.saves = false;
        const StandInTool transfer(rig.program.AppPath, TransferTool);
        rig.write(rig.program.DataPath + QStringLiteral("QuandrivolDB.cdi"), "stale");
        expectTransferQuestion(rig.ui, MsgAnswer::OK);
        TransferToHandheld(rig.program, rig.main);
        QCOMPARE(rig.main.saveCalls, 1);
        QVERIFY(!transfer.ran());
        // The .cdi file keeps its content: deletion comes after Save All, so a failed save stops
        // before anything is deleted.
        QCOMPARE(rig.read(rig.program.DataPath + QStringLiteral("QuandrivolDB.cdi")), QByteArray("stale"));
        rig.verifyDone();
    }

    // A merge file that cannot be deleted would be sent again: the tool does not run.
    void transferStopsWhenAMergeFileStays()
    {
        MaintenanceRig rig;
        const StandInTool transfer(rig.program.AppPath, TransferTool);
        const QString cdi = rig.program.DataPath + QStringLiteral("QuandrivolDB.cdi");
        rig.write(cdi, "stale");
        // Leaves only read permission on the file, so deleting it is expected to fail.
        QFile::setPermissions(cdi, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        expectTransferQuestion(rig.ui, MsgAnswer::OK);
        TransferToHandheld(rig.program, rig.main);
        QVERIFY(!transfer.ran());
        QCOMPARE(rig.ui.errors.size(), 1);
        QVERIFY2(rig.ui.errors.first().startsWith(
                     QStringLiteral("An error occurred while transferring data to the handheld.")),
                 qPrintable(rig.ui.errors.first()));
        QVERIFY2(rig.ui.errors.first().contains(cdi), qPrintable(rig.ui.errors.first()));
        // Gives the owner write permission back once the checks are done.
        QFile::setPermissions(cdi, QFile::ReadOwner | QFile::WriteOwner);
        rig.ui.errors.clear();
        rig.verifyDone();
    }

    // The tool says it failed: reported with its path and code, and nothing claims the data went over.
    void transferToolFails()
    {
        MaintenanceRig rig;
        // The script exits with code 3, and that code must show in the report.
        const StandInTool transfer(rig.program.AppPath, TransferTool, "exit 3");
        expectTransferQuestion(rig.ui, MsgAnswer::OK);
        TransferToHandheld(rig.program, rig.main);
        QVERIFY(transfer.ran());
        QCOMPARE(rig.ui.errors.size(), 1);
        const QString error = rig.ui.errors.first();
        QVERIFY2(
            error.startsWith(QStringLiteral("An error occurred while transferring data to the handheld."))
                && error.contains(transfer.path + QStringLiteral(" failed with the exit code 3.")),
            qPrintable(error));
        rig.ui.errors.clear();
        rig.verifyDone();
    }
};

QTEST_GUILESS_MAIN(tst_HandheldTransfer)
#include "tst_handheldtransfer.moc"
