#include "AppError.h"
#include "CdbFormat.h"
#include "CdbTestFiles.h"
#include "LoanBook.h"
#include "ProgramValues.h"
#include "Recordset.h"
#include "ScriptedUserServices.h"
#include "SyncStatus.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sys/stat.h>

using namespace SyncStatus;

namespace {

const QByteArray LoanHeader = "#CDBID: ZELK\r\n#MAJREV: 2\r\n#MINREV: 0\r\n#FLDCNT: 23\r\n#RECCNT: 0\r\n"
                              "#SYNCMODE: MERGE\r\n";
const QByteArray PrefsHeader = "#CDBID: ZELK\r\n#MAJREV: 2\r\n#MINREV: 0\r\n#FLDCNT: 7\r\n#RECCNT: 0\r\n"
                               "#SYNCMODE: MERGE\r\n";

// A loan record line with REC_ID, STATUS, Key and Name; the other fields empty.
QByteArray loanLine(const char *id, const char *status, const char *key, const char *name)
{
    QByteArray line = QByteArray(id) + ',' + status + ",\"" + key + "\",\"" + name + '"';
    for (int i = 0; i < 21; ++i)
        line += ",\"\"";
    return line + "\r\n";
}

} // namespace

// The record rules of the loan book, without a window: what each operation does to the records' status,
// identity and key.
class tst_LoanBook : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> m_dir;
    ScriptedUserServices m_ui;
    ProgramValues m_program;

    std::unique_ptr<LoanBook> open(const QByteArray &loanLines, const QByteArray &prefsLines = {})
    {
        writeBytes(m_program.DataPath + QStringLiteral("QuandrivolDB.cdb"), LoanHeader + loanLines);
        writeBytes(m_program.DataPath + QStringLiteral("QuandrivolPrefs.cdb"), PrefsHeader + prefsLines);
        auto book = std::make_unique<LoanBook>(m_program);
        book->load();
        return book;
    }

    // Every record, deleted ones included, as "REC_ID STATUS key name", in key order.
    static QStringList records(LoanBook &book)
    {
        Recordset &table = book.loans();
        const QString filter = table.filter();
        table.setFilter(QString());
        QStringList all;
        if (table.recordCount() > 0) {
            for (table.moveFirst(); !table.eof(); table.moveNext())
                all << QStringList {table.text(QStringLiteral("REC_ID")),
                                    table.text(QStringLiteral("STATUS")), table.text(QStringLiteral("Key")),
                                    table.text(QStringLiteral("Name"))}
                           .join(QLatin1Char(' '));
        }
        table.setFilter(filter);
        return all;
    }

    static RecordEdit edit(const QString &name, const QString &savedName = {}, const QString &savedKey = {},
                           const QString &id = NewRecordId, const QString &status = StatusAdded)
    {
        RecordEdit e;
        e.columns = {{"REC_ID", id}, {"STATUS", status}, {"Name", name}, {"Price", "100.00"}};
        e.savedName = savedName;
        e.savedKey = savedKey;
        e.adding = savedName.isEmpty();
        return e;
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_program = ProgramValues();
        m_program.DataPath = m_dir->path() + QLatin1Char('/');
        m_program.ui = &m_ui;
    }

    // Each save by the status rules: the records before, the edit, the records after.
    void saveKeepsTheSynchronizationRules_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("edit"); // name, shown name, shown key, REC_ID, STATUS
        QTest::addColumn<QStringList>("after");

        QTest::newRow("new record") << QByteArray() << QStringList {"House", "", "", NewRecordId, StatusAdded}
                                    << QStringList {"0x00000000 0x0008 house House"};
        QTest::newRow("edit of a synchronized record: modified")
            << loanLine("0x00000011", "0x0000", "house", "House")
            << QStringList {"House", "House", "house", "0x00000011", "0x0000"}
            << QStringList {"0x00000011 0x0004 house House"};
        QTest::newRow("edit of a new record: still new")
            << loanLine("0x00000000", "0x0008", "house", "House")
            << QStringList {"House", "House", "house", "0x00000000", "0x0008"}
            << QStringList {"0x00000000 0x0008 house House"};
        QTest::newRow("rename of a synchronized record: old one deleted, new one added with its identity")
            << loanLine("0x00000011", "0x0000", "house", "House")
            << QStringList {"Barn", "House", "house", "0x00000011", "0x0000"}
            << QStringList {"0x00000011 0x0008 barn Barn", "0x00000011 0x0002 house House"};
        QTest::newRow("rename of a new record: replaced")
            << loanLine("0x00000000", "0x0008", "house", "House")
            << QStringList {"Barn", "House", "house", "0x00000000", "0x0008"}
            << QStringList {"0x00000000 0x0008 barn Barn"};
        QTest::newRow("taken keys, deleted ones included: the last character numbered")
            << loanLine("0x00000011", "0x0002", "house", "House")
                + loanLine("0x00000012", "0x0000", "hous2", "Hous2")
            << QStringList {"HOUSE", "", "", NewRecordId, StatusAdded}
            << QStringList {"0x00000012 0x0000 hous2 Hous2", "0x00000000 0x0008 hous3 HOUSE",
                            "0x00000011 0x0002 house House"};
    }
    void saveKeepsTheSynchronizationRules()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, edit);
        QFETCH(QStringList, after);
        auto book = open(file);
        const SaveOutcome outcome = book->saveRecord(this->edit(edit[0], edit[1], edit[2], edit[3], edit[4]));
        QCOMPARE(outcome.refusal, QString());
        QCOMPARE(records(*book), after);
        QCOMPARE(book->loans().filter(), ListFilter);
    }

    // A refused save changes nothing.
    void refusedSaveChangesNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("blank") << ""
                               << "The Name cannot be blank.\r\n\r\nPlease enter a Name.";
        QTest::newRow("51 characters") << QString(51, QLatin1Char('x'))
                                       << "The Name cannot be longer than 50 characters.\r\n\r\n"
                                          "Please enter a shorter Name.";
    }
    void refusedSaveChangesNothing()
    {
        QFETCH(QString, name);
        QFETCH(QString, refusal);
        auto book = open(loanLine("0x00000011", "0x0000", "house", "House"));
        const SaveOutcome outcome = book->saveRecord(edit(name, "House", "house", "0x00000011", "0x0000"));
        QCOMPARE(outcome.refusal, refusal);
        QCOMPARE(records(*book), QStringList {"0x00000011 0x0000 house House"});
    }

    void deleteFollowsTheSynchronizationRule()
    {
        auto book = open(loanLine("0x00000011", "0x0000", "barn", "Barn")
                         + loanLine("0x00000000", "0x0008", "house", "House"));
        QVERIFY(book->deleteByKey("barn"));
        QVERIFY(book->deleteByKey("house"));
        QVERIFY(!book->deleteByKey("house"));
        QCOMPARE(records(*book), QStringList {"0x00000011 0x0002 barn Barn"});
    }

    void duplicateSweepKeepsTheFirstOfEachKey()
    {
        auto book = open(
            loanLine("0x00000001", "0x0000", "a", "A1") + loanLine("0x00000000", "0x0008", "a", "A2")
            + loanLine("0x00000003", "0x0004", "a", "A3") + loanLine("0x00000004", "0x0000", "b", "B"));
        book->KillDupes();
        QCOMPARE(records(*book),
                 QStringList({"0x00000001 0x0000 a A1", "0x00000003 0x0002 a A3", "0x00000004 0x0000 b B"}));
    }

    // Handheld keys that differ only in letter case are one key, as the "Key ASC" order and every find take
    // them: the sweep keeps the first, and a new record does not take such a key either.
    void keysCompareWithoutLetterCase()
    {
        auto book
            = open(loanLine("0x00000001", "0x0000", "A", "A1") + loanLine("0x00000002", "0x0000", "a", "A2")
                   + loanLine("0x00000003", "0x0004", "A", "A3"));
        book->KillDupes();
        QCOMPARE(records(*book),
                 QStringList({"0x00000001 0x0000 A A1", "0x00000002 0x0002 a A2", "0x00000003 0x0002 A A3"}));
        const SaveOutcome saved = book->saveRecord(edit(QStringLiteral("a")));
        QCOMPARE(saved.refusal, QString());
        QVERIFY2(!Recordset::sameText(saved.key, u"a"), qPrintable(saved.key));
        QVERIFY(book->moveTo(QStringLiteral("a")));
        QCOMPARE(book->loans().text(QStringLiteral("Name")), QStringLiteral("A1"));
    }

    void uniqueNameNumbersTakenNames()
    {
        auto book = open(loanLine("0x00000001", "0x0000", "house", "House")
                         + loanLine("0x00000002", "0x0000", "house #2", "House #2"));
        QCOMPARE(book->UniqueName("Barn"), "Barn");
        QCOMPARE(book->UniqueName("HOUSE"), "HOUSE #3");
    }

    // A numbered name still fits the Name column: the name is shortened to make room for its number.
    void uniqueNameFitsTheNameColumn()
    {
        const QByteArray fifty(50, 'n');
        auto book = open(loanLine("0x00000001", "0x0000", fifty.constData(), fifty.constData()));
        const QString unique = book->UniqueName(QString::fromLatin1(fifty));
        QCOMPARE(unique, QString(47, QLatin1Char('n')) + QStringLiteral(" #2"));
        QCOMPARE(book->saveRecord(edit(unique)).refusal, QString());
    }

    // A preference is read without moving the table's cursor; a deleted one does not count.
    void preferenceLookupLeavesTheCursor()
    {
        auto book = open({},
                         "0x00000001,0x0000,\"currency_symbol\",\"$\",\"\",\"\",0,0,0\r\n"
                         "0x00000002,0x0002,\"escrow_tax\",\"3\",\"\",\"\",0,0,0\r\n"
                         "0x00000003,0x0000,\"password\",\"secret\",\"\",\"\",0,0,0\r\n");
        Recordset &prefs = book->prefs();
        prefs.moveFirst();
        bool found = false;
        QCOMPARE(book->pref("password", {}, &found), "secret");
        QVERIFY(found);
        QCOMPARE(book->pref("escrow_tax", "none", &found), "none");
        QVERIFY(!found);
        QCOMPARE(prefs.text(QStringLiteral("PrefsKey")), "currency_symbol");
    }

    // A file that cannot be loaded is raised with the context its report needs; nothing is loaded.
    void loadFailureIsRaisedWithItsContext()
    {
        writeBytes(m_program.DataPath + QStringLiteral("QuandrivolPrefs.cdb"), PrefsHeader);
        LoanBook book(m_program);
        try {
            book.load();
            QFAIL("the missing loan file was not reported");
        } catch (const ContextError &error) {
            QCOMPARE(error.context(), QStringLiteral("loading data source 1"));
            QVERIFY(error.detail().endsWith(QStringLiteral("Filename = ") + m_program.DataPath
                                            + QStringLiteral("QuandrivolDB.cdb")));
        }
        QVERIFY(!book.isLoaded());
        QVERIFY(m_ui.shown.isEmpty());
    }

    // Tables older than the files on disk are never written over them: after a restore or a retrieve, or
    // when another program (a synchronization) rewrote a file after the load or the last save. A file only
    // touched, or written again as it was, is no newer.
    void olderTablesAreNotWritten_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("written");
        QTest::newRow("nothing") << "" << true;
        QTest::newRow("touched") << "touch" << true;
        QTest::newRow("same contents again") << "same" << true;
        QTest::newRow("rewritten, same size") << "statuses" << false;
        QTest::newRow("replaced by a rename") << "rename" << false;
        QTest::newRow("preferences rewritten") << "prefs" << false;
        QTest::newRow("restored") << "restore" << false;
        QTest::newRow("retrieved") << "retrieve" << false;
    }
    void olderTablesAreNotWritten()
    {
        QFETCH(QString, change);
        QFETCH(bool, written);
        auto book = open(loanLine("0x00000011", "0x0004", "house", "House"));
        const QString loans = m_program.DataPath + QStringLiteral("QuandrivolDB.cdb");
        const QString prefs = m_program.DataPath + QStringLiteral("QuandrivolPrefs.cdb");
        QFile file(loans);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray loaded = file.readAll();
        file.close();
        QTest::qWait(5); // another time stamp than the load's
        QByteArray onDisk = loaded;
        if (change == "touch") {
            QVERIFY(file.open(QIODevice::Append));
            QVERIFY(
                file.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
            file.close();
        } else if (change == "same") {
            writeBytes(loans, loaded);
        } else if (change == "statuses") {
            onDisk.replace("0x0004", "0x0000"); // what a synchronization leaves
            writeBytes(loans, onDisk);
        } else if (change == "rename") {
            onDisk.replace("House", "Barn!");
            writeBytes(loans + QStringLiteral(".new"), onDisk);
            QVERIFY(QFile::remove(loans) && QFile::rename(loans + QStringLiteral(".new"), loans));
        } else if (change == "prefs") {
            writeBytes(prefs, PrefsHeader + "0x00000001,0x0000,\"password\",\"x\",\"\",\"\",0,0,0\r\n");
        } else if (change == "restore") {
            m_program.RestoreDone = true;
        } else if (change == "retrieve") {
            m_program.RetrieveDone = true;
        }
        QVERIFY(book->saveRecord(edit(QStringLiteral("Barn"))).refusal.isEmpty());
        QString error;
        QCOMPARE(book->SaveDBs(&error), written);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray after = file.readAll();
        if (written) {
            QVERIFY(after.contains("\"barn\",\"Barn\""));
            QVERIFY(error.isEmpty());
        } else {
            QCOMPARE(after, onDisk);
            QVERIFY2(error.contains(QStringLiteral("Nothing was written")), qPrintable(error));
            QVERIFY(book->filesReplaced());
        }
    }

    // The program's own writing is known by its contents whatever the file's size: the tables note what
    // they wrote block by block and a later check reads the file whole. After a save, a file only touched
    // or written again as it was is still the program's; a change in the last block is not.
    void ownWritingIsKnownAtAnySize_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("written");
        for (const int records : {1, 4000}) {
            const QString size
                = records == 1 ? QStringLiteral("one block: ") : QStringLiteral("many blocks: ");
            QTest::newRow(qPrintable(size + "touched")) << records << "touch" << true;
            QTest::newRow(qPrintable(size + "same contents again")) << records << "same" << true;
            QTest::newRow(qPrintable(size + "last line changed")) << records << "last" << false;
        }
    }
    void ownWritingIsKnownAtAnySize()
    {
        QFETCH(int, records);
        QFETCH(QString, change);
        QFETCH(bool, written);
        QByteArray lines;
        for (int i = 0; i < records; ++i) {
            const QByteArray key = "scenario " + QByteArray::number(10000 + i);
            lines += loanLine("0x00000011", "0x0000", key.constData(), key.constData());
        }
        auto book = open(lines);
        QString error;
        QVERIFY2(book->SaveDBs(&error), qPrintable(error));
        const QString loans = m_program.DataPath + QStringLiteral("QuandrivolDB.cdb");
        const QByteArray saved = fileBytes(loans);
        QVERIFY(saved.size() > (records == 1 ? 0 : 4 * CdbFormat::ContentBlock));
        QTest::qWait(5); // another time stamp than the save's
        if (change == "touch") {
            QFile file(loans);
            QVERIFY(file.open(QIODevice::Append));
            QVERIFY(
                file.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
        } else if (change == "same") {
            QVERIFY(writeBytes(loans, saved));
        } else {
            QByteArray changed = saved;
            changed[changed.lastIndexOf("scenario") + 9] = '7';
            QVERIFY(writeBytes(loans, changed));
        }
        QCOMPARE(book->filesReplaced(), !written);
        QCOMPARE(book->SaveDBs(&error), written);
    }

    // A damaged data file (no header, or more lines that are no records than records) is kept as
    // <name>.unreadable, unchanged, and the person told, before anything rewrites it; its records are
    // loaded all the same. Lines that are no records are never written back as records.
    void damagedFileIsKeptAndItsJunkNotWrittenBack_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("damage"); // empty: not damaged
        QTest::addColumn<QStringList>("loaded");
        const QByteArray house = loanLine("0x00000011", "0x0000", "house", "House");
        const QByteArray barn = loanLine("0x00000012", "0x0004", "barn", "Barn");
        QByteArray junk;
        for (int i = 0; i < 300; ++i)
            junk += "junk line " + QByteArray::number(i) + ", no \"record\" here\r\n";
        // Random bytes whose first line happens to begin with "#", as a header does.
        QByteArray random = "#";
        quint32 seed = 7;
        for (int i = 0; i < 20000; ++i) {
            seed = seed * 1103515245 + 12345;
            random += char(seed >> 24);
        }
        const QStringList both = {"0x00000012 0x0004 barn Barn", "0x00000011 0x0000 house House"};
        QTest::newRow("random bytes after a #")
            << random << "%1 of its %2 lines are not records" << QStringList();
        QTest::newRow("records without a header") << house + barn << "it has no header line" << both;
        QTest::newRow("mostly junk, two records")
            << LoanHeader + house + junk + barn << "%1 of its %2 lines are not records" << both;
        QTest::newRow("one junk line among records")
            << LoanHeader + house + "a junk line\r\n#a late header line\r\n" + barn + barn << QString()
            << QStringList {"0x00000012 0x0004 barn Barn", "0x00000012 0x0004 barn Barn",
                            "0x00000011 0x0000 house House"};
        QTest::newRow("header only") << LoanHeader << QString() << QStringList();
    }
    void damagedFileIsKeptAndItsJunkNotWrittenBack()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, damage);
        QFETCH(QStringList, loaded);
        const QString loans = m_program.DataPath + QStringLiteral("QuandrivolDB.cdb");
        writeBytes(loans, file);
        writeBytes(m_program.DataPath + QStringLiteral("QuandrivolPrefs.cdb"), PrefsHeader);
        LoanBook book(m_program);
        book.load();
        QCOMPARE(records(book), loaded);
        if (damage.isEmpty()) {
            QVERIFY(book.loadNotices().isEmpty());
            QVERIFY(!QFile::exists(loans + QStringLiteral(".unreadable")));
        } else {
            const CdbFormat::FileShape shape = CdbFormat::shapeOf(file);
            QCOMPARE(
                book.loadNotices(),
                QStringList {QStringLiteral("The data file ") + loans + QStringLiteral(" is damaged: ")
                             + damage.arg(shape.others).arg(shape.others + shape.records)
                             + QStringLiteral(".\r\n\r\nThe file was kept as ") + loans
                             + QStringLiteral(".unreadable before anything rewrites it. The records that "
                                              "could be read from it (%1) are loaded; the lines that are "
                                              "not records are not written back.")
                                   .arg(loaded.size())});
            QCOMPARE(fileBytes(loans + QStringLiteral(".unreadable")), file);
        }
        QVERIFY(book.SaveDBs());
        // The saved file holds the header and the loaded records, nothing else.
        const QList<QByteArray> lines = fileBytes(loans).split('\n');
        int recordLines = 0;
        for (const QByteArray &line : lines)
            recordLines += line.size() > 1 && !line.startsWith('#');
        QCOMPARE(recordLines, loaded.size());
    }

    // A damaged preferences file is kept before the duplicate sweep rewrites it.
    void damagedPreferencesAreKeptBeforeTheSweep()
    {
        const QByteArray prefs = "0x00000001,0x0000,\"escrow_tax\",\"3\",\"\",\"\",0,0,0\r\n"
                                 "0x00000002,0x0000,\"escrow_tax\",\"6\",\"\",\"\",0,0,0\r\n";
        writeBytes(m_program.DataPath + QStringLiteral("QuandrivolPrefs.cdb"), prefs);
        writeBytes(m_program.DataPath + QStringLiteral("QuandrivolDB.cdb"), LoanHeader);
        LoanBook book(m_program);
        book.load();
        QCOMPARE(book.loadNotices().size(), 1);
        QVERIFY(book.loadNotices().first().contains(QStringLiteral("is damaged: it has no header line.")));
        QCOMPARE(fileBytes(m_program.DataPath + QStringLiteral("QuandrivolPrefs.cdb.unreadable")), prefs);
        QCOMPARE(book.pref(QStringLiteral("escrow_tax")), QStringLiteral("3"));
    }

    // A data file that is no regular file, or far longer than the record limit can fill, is refused with its
    // reason before it is read: a pipe would stop the start-up for good, a huge file take all the memory.
    void dataFileThatCannotBeOneIsRefusedUnread_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("pipe") << "fifo"
                              << "is not a regular file (a folder, a pipe or a device)";
        QTest::newRow("device") << "device"
                                << "is not a regular file (a folder, a pipe or a device)";
        QTest::newRow("huge sparse file")
            << "huge"
            << QStringLiteral("is %1 bytes long, more than the largest file the program reads (%2 bytes)")
                   .arg(LoanBook::LargestFile() + 1)
                   .arg(LoanBook::LargestFile());
    }
    void dataFileThatCannotBeOneIsRefusedUnread()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        const QString loans = m_program.DataPath + QStringLiteral("QuandrivolDB.cdb");
        writeBytes(m_program.DataPath + QStringLiteral("QuandrivolPrefs.cdb"), PrefsHeader);
        if (kind == "fifo") {
            QCOMPARE(::mkfifo(QFile::encodeName(loans).constData(), 0600), 0);
        } else if (kind == "device") {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), loans));
        } else {
            QFile file(loans);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.resize(LoanBook::LargestFile() + 1)); // sparse: takes no room on the disk
        }
        LoanBook book(m_program);
        try {
            book.load();
            QFAIL("the file was read");
        } catch (const ContextError &error) {
            QCOMPARE(error.context(), QStringLiteral("loading data source 1"));
            QCOMPARE(error.description(), QStringLiteral("Path/File access error: the file ") + reason);
        }
        QVERIFY(!QFile::exists(loans + QStringLiteral(".unreadable")));
    }

    // The limit is the record limit's worth of the largest record the writer can write, with room for the
    // header, and not much more.
    void largestFileHoldsTheRecordLimitOfTheLargestRecord()
    {
        auto book = open({});
        Recordset &table = book->loans();
        QStringList values;
        for (int column = 0; column < table.fieldCount(); ++column)
            values << (column == 0       ? QStringLiteral("0x00000001")
                           : column == 1 ? StatusModified
                                         : QString(table.fieldSize(column), QLatin1Char('"')));
        QString line;
        CdbFormat::appendLoanLine(line, values, table.fieldIndex(QStringLiteral("Note")));
        const qint64 largest = line.size();
        QVERIFY2(LoanBook::MaxRecords * largest + LoanHeader.size() + 23 * 30 <= LoanBook::LargestFile(),
                 qPrintable(QString::number(LoanBook::LargestFile())));
        QVERIFY(LoanBook::LargestFile() <= (LoanBook::MaxRecords + 1) * largest);
        QCOMPARE(m_program.LargestFile, LoanBook::LargestFile());
    }

    // The extra payments follow their scenario: kept across a load, taken along by a rename, removed with
    // a delete, none for a new scenario that gets the key of one a synchronization removed.
    void extrasFollowTheScenario()
    {
        auto book = open(loanLine("0x00000011", "0x0000", "house", "House")
                         + loanLine("0x00000012", "0x0000", "barn", "Barn"));
        ExtraPayments extras;
        extras.recurring = 100;
        extras.recurringFrom = 13;
        extras.recast = true;
        extras.oneTime = {{12, QString(), 5000}, {0, QStringLiteral("06/15/2012"), 250.5}};
        QVERIFY(book->setExtras(QStringLiteral("house"), extras));
        // Written at once, the user's alone.
        const QString file = m_program.DataPath + ScenarioExtras::FileName;
        QVERIFY(QFile::exists(file));
        QCOMPARE(QFile::permissions(file) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        book = std::make_unique<LoanBook>(m_program);
        book->load();
        QCOMPARE(book->extras(QStringLiteral("house")), extras);
        QVERIFY(book->extras(QStringLiteral("barn")).isEmpty());

        // A rename: on disk with the next write of the data files.
        const SaveOutcome renamed
            = book->saveRecord(edit(QStringLiteral("Cottage"), "House", "house", "0x00000011", "0x0000"));
        QCOMPARE(renamed.key, QStringLiteral("cottage"));
        QVERIFY(book->SaveDBs());
        book = std::make_unique<LoanBook>(m_program);
        book->load();
        QCOMPARE(book->extras(QStringLiteral("cottage")), extras);
        QVERIFY(book->extras(QStringLiteral("house")).isEmpty());

        // A delete.
        QVERIFY(book->deleteByKey(QStringLiteral("cottage")));
        QVERIFY(book->SaveDBs());
        book = std::make_unique<LoanBook>(m_program);
        book->load();
        QVERIFY(book->extras(QStringLiteral("cottage")).isEmpty());

        // Extras left by a scenario that is gone do not pass to a new one of the same key.
        QVERIFY(book->setExtras(QStringLiteral("shed"), extras));
        QCOMPARE(book->saveRecord(edit(QStringLiteral("Shed"))).key, QStringLiteral("shed"));
        QVERIFY(book->extras(QStringLiteral("shed")).isEmpty());
    }

    // A rename whose loan file cannot be written (the disk is full) keeps the extras where the loan file on
    // disk finds them: until the loan file is written, the extras file holds them under both keys.
    void extrasSurviveARenameThatWasNotWritten()
    {
        QByteArray lines = loanLine("0x00000011", "0x0000", "house", "House");
        for (int i = 0; i < 300; ++i) {
            const QByteArray key = "lot " + QByteArray::number(1000 + i);
            lines += loanLine("0x00000012", "0x0000", key.constData(), key.constData());
        }
        auto book = open(lines);
        ExtraPayments extras;
        extras.recurring = 75;
        QVERIFY(book->setExtras(QStringLiteral("house"), extras));
        QVERIFY(book->saveRecord(edit(QStringLiteral("Cottage"), "House", "house", "0x00000011", "0x0000"))
                    .refusal.isEmpty());
        QString error;
        bool saved = true;
        {
            // Room for the preferences and the extras, not for the loan file.
            FileSizeLimit limit(4096);
            if (!limit.isActive())
                QSKIP("the file size limit cannot be set here");
            saved = book->SaveDBs(&error);
        }
        QVERIFY(!saved);
        QVERIFY2(error.contains(QStringLiteral("was not saved")), qPrintable(error));
        const QString file = m_program.DataPath + ScenarioExtras::FileName;
        QVERIFY(fileBytes(file).contains("\"house\""));
        QVERIFY(fileBytes(file).contains("\"cottage\""));
        auto again = std::make_unique<LoanBook>(m_program);
        again->load();
        QCOMPARE(again->extras(QStringLiteral("house")), extras);
        QVERIFY(again->extras(QStringLiteral("cottage")).isEmpty());

        // Written the next time: the extras under the new key alone.
        QVERIFY2(book->SaveDBs(&error), qPrintable(error));
        QVERIFY(!fileBytes(file).contains("\"house\""));
        again = std::make_unique<LoanBook>(m_program);
        again->load();
        QCOMPARE(again->extras(QStringLiteral("cottage")), extras);
    }

    // A synchronization that removed a scenario, or marked it deleted, leaves its extras behind: they are
    // dropped at the load (and from the file with the next write), so that a scenario given that key later,
    // by New or by the import (which adds to the table directly), starts without them. A damaged loan file
    // may have lost scenarios: then every extra is kept.
    void extrasOfGoneScenariosAreDropped_data()
    {
        QTest::addColumn<bool>("damaged");
        QTest::newRow("synchronized file") << false;
        QTest::newRow("damaged file") << true;
    }
    void extrasOfGoneScenariosAreDropped()
    {
        QFETCH(bool, damaged);
        auto book = open(loanLine("0x00000011", "0x0000", "house", "House")
                         + loanLine("0x00000012", "0x0000", "barn", "Barn")
                         + loanLine("0x00000013", "0x0000", "shed", "Shed"));
        ExtraPayments extras;
        extras.recurring = 75;
        for (const char *key : {"house", "barn", "shed"})
            QVERIFY(book->setExtras(QString::fromLatin1(key), extras));

        // What the synchronization leaves: the barn deleted on the handheld, the shed gone.
        QByteArray lines = loanLine("0x00000011", "0x0000", "house", "House")
            + loanLine("0x00000012", "0x0002", "barn", "Barn");
        if (damaged) {
            for (int i = 0; i < 5; ++i)
                lines += "junk that is no record\r\n";
        }
        QVERIFY(writeBytes(m_program.DataPath + QStringLiteral("QuandrivolDB.cdb"), LoanHeader + lines));
        book = std::make_unique<LoanBook>(m_program);
        book->load();
        QCOMPARE(book->loadNotices().size(), damaged ? 1 : 0);
        QCOMPARE(book->extras(QStringLiteral("house")), extras);
        for (const char *key : {"barn", "shed"})
            QCOMPARE(book->extras(QString::fromLatin1(key)).isEmpty(), !damaged);

        // A scenario added to the table as the import adds it.
        Recordset &table = book->loans();
        table.addNew();
        table.setValue(QStringLiteral("REC_ID"), NewRecordId);
        table.setValue(QStringLiteral("STATUS"), StatusAdded);
        table.setValue(QStringLiteral("Key"), QStringLiteral("shed"));
        table.setValue(QStringLiteral("Name"), QStringLiteral("Shed"));
        table.update();
        QVERIFY(book->SaveDBs());
        const QByteArray file = fileBytes(m_program.DataPath + ScenarioExtras::FileName);
        QVERIFY(file.contains("\"house\""));
        QCOMPARE(file.contains("\"shed\""), damaged);
        QCOMPARE(file.contains("\"barn\""), damaged);
        if (!damaged) {
            book = std::make_unique<LoanBook>(m_program);
            book->load();
            QVERIFY(book->extras(QStringLiteral("shed")).isEmpty());
        }
    }

    // A file that is not an extra payments file, or holds a value no extra can have, is kept beside itself
    // and told at start-up; the scenarios start without extras, and the next change writes the file anew.
    void unreadableExtrasFileIsKept_data()
    {
        QTest::addColumn<QByteArray>("contents");
        const QByteArray head
            = R"({"format": "Quandrivol Zuza extra payments", "version": 1, "scenarios": [)";
        QTest::newRow("not JSON") << QByteArray("recurring=100\n");
        QTest::newRow("another document") << QByteArray(R"({"scenarios": []})");
        QTest::newRow("a negative amount") << head
                + R"({"key": "house", "recurring": -5, "recurringFrom": 1, "recast": false, "oneTime": []}]})";
        QTest::newRow("payment 0") << head
                + R"({"key": "house", "recurring": 0, "recurringFrom": 1, "recast": false,
                      "oneTime": [{"payment": 0, "amount": 10}]}]})";
        QTest::newRow("a date not mm/dd/yyyy")
            << head + R"({"key": "house", "recurring": 0, "recurringFrom": 1, "recast": false,
                      "oneTime": [{"date": "2012-06-15", "amount": 10}]}]})";
    }
    void unreadableExtrasFileIsKept()
    {
        QFETCH(QByteArray, contents);
        const QString file = m_program.DataPath + ScenarioExtras::FileName;
        QVERIFY(writeBytes(file, contents));
        auto book = open(loanLine("0x00000011", "0x0000", "house", "House"));
        QVERIFY(book->extras(QStringLiteral("house")).isEmpty());
        QCOMPARE(book->loadNotices().size(), 1);
        QVERIFY2(book->loadNotices().at(0).contains(file + QStringLiteral(".unreadable")),
                 qPrintable(book->loadNotices().at(0)));
        QFile kept(file + QStringLiteral(".unreadable"));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), contents);
        ExtraPayments extras;
        extras.recurring = 50;
        QVERIFY(book->setExtras(QStringLiteral("house"), extras));
        book = std::make_unique<LoanBook>(m_program);
        book->load();
        QCOMPARE(book->extras(QStringLiteral("house")), extras);
        QVERIFY(book->loadNotices().isEmpty());
    }

    // Once the data files on disk are newer than the tables, the extras are not written either.
    void extrasAreNotWrittenOverARestore()
    {
        auto book = open(loanLine("0x00000011", "0x0000", "house", "House"));
        m_program.RestoreDone = true;
        ExtraPayments extras;
        extras.recurring = 50;
        QString error;
        QVERIFY(!book->setExtras(QStringLiteral("house"), extras, &error));
        QVERIFY2(error.contains(QStringLiteral("Nothing was written")), qPrintable(error));
        QVERIFY(!QFile::exists(m_program.DataPath + ScenarioExtras::FileName));
        QVERIFY(book->extras(QStringLiteral("house")).isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_LoanBook)
#include "tst_loanbook.moc"
