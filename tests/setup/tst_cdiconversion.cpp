// The merge file made from a data file after a restore on a Palm installation.
#include "AppError.h"
#include "CdiConversion.h"
#include "FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Returns the whole file, or an empty array when it cannot be opened, so a merge file that was
// never written differs from any expected nonempty content.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// QVERIFY and QCOMPARE return only from this helper, so a failed write is recorded as a failure
// while the calling test goes on.
void write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

} // namespace

// Each test writes a .cdb data file into a temporary folder and calls ConvertCdbToCdi on it, then
// reads the .cdi merge file found beside it under the same base name.
class tst_CdiConversion : public QObject
{
    Q_OBJECT
private slots:
    // One line of the data file and the line the merge file gets for it.
    void lines_data()
    {
        QTest::addColumn<QByteArray>("cdb");
        QTest::addColumn<QByteArray>("cdi");
        // Whatever the #SYNCMODE header holds, even nothing, it comes out as MERGE.
        QTest::newRow("sync mode replaced")
            << QByteArray("#SYNCMODE: REPLACE") << QByteArray("#SYNCMODE: MERGE");
        QTest::newRow("sync mode without a value")
            << QByteArray("#SYNCMODE: ") << QByteArray("#SYNCMODE: MERGE");
        QTest::newRow("sync mode already merge")
            << QByteArray("#SYNCMODE: MERGE") << QByteArray("#SYNCMODE: MERGE");
        // Other header lines pass through untouched, even when what follows the '#' is shaped like
        // a record.
        QTest::newRow("other header line") << QByteArray("#RECCNT: 12") << QByteArray("#RECCNT: 12");
        QTest::newRow("header line like a record")
            << QByteArray("#0x00000005,0x0004,\"x\"") << QByteArray("#0x00000005,0x0004,\"x\"");
        QTest::newRow("blank line") << QByteArray("") << QByteArray("");
        // A line shorter than a record prefix is copied as it is.
        QTest::newRow("ten characters") << QByteArray("0x00000001") << QByteArray("0x00000001");
        // In record lines the first ten characters (the id) become 0x00000000, and the status
        // keeps 0x0002 but turns anything else into 0x0000; for example 0x0000A7F3,0x0002 gives
        // 0x00000000,0x0002.
        QTest::newRow("deleted record keeps its status") << QByteArray("0x0000A7F3,0x0002,\"barn\",\"Barn\"")
                                                         << QByteArray("0x00000000,0x0002,\"barn\",\"Barn\"");
        // The deleted status is read from the second field only: this id holds 0002, but status
        // 0x0004 still becomes 0x0000.
        QTest::newRow("id like a deleted status")
            << QByteArray("0x00021234,0x0004,\"barn\"") << QByteArray("0x00000000,0x0000,\"barn\"");
        // 0x00022 is not exactly 0x0002, so it counts as a live status, and the whole field, extra
        // character included, becomes 0x0000.
        QTest::newRow("unknown status: a live record's, replaced whole")
            << QByteArray("0x00000004,0x00022,\"a\"") << QByteArray("0x00000000,0x0000,\"a\"");
        // Blanks around the status field do not hide a deleted status, and they are dropped from
        // the output.
        QTest::newRow("deleted status between blanks")
            << QByteArray("0x00000004, 0x0002 ,\"a\"") << QByteArray("0x00000000,0x0002,\"a\"");
        QTest::newRow("added record")
            << QByteArray("0x00000000,0x0008,\"a\"") << QByteArray("0x00000000,0x0000,\"a\"");
        QTest::newRow("unchanged record")
            << QByteArray("0x40001000,0x0000,\"a\",\"b\"") << QByteArray("0x00000000,0x0000,\"a\",\"b\"");
        // At seventeen characters the line is a bare id plus status, and it is converted.
        QTest::newRow("seventeen characters: prefix only")
            << QByteArray("0x00000007,0x0002") << QByteArray("0x00000000,0x0002");
        // Such lines have no record prefix; they are kept rather than cut into something else.
        QTest::newRow("eleven characters") << QByteArray("0x00000007,") << QByteArray("0x00000007,");
        QTest::newRow("sixteen characters")
            << QByteArray("0x00000007,0x000") << QByteArray("0x00000007,0x000");
        // Bytes above 127 after the prefix are copied byte for byte, with no text re-encoding.
        QTest::newRow("characters 128-255 after the prefix")
            << QByteArray("0x00000003,0x0004,\"caf\xe9\",\"\xff\"")
            << QByteArray("0x00000000,0x0000,\"caf\xe9\",\"\xff\"");
    }
    void lines()
    {
        QFETCH(QByteArray, cdb);
        QFETCH(QByteArray, cdi);
        QTemporaryDir dir;
        // Only the base name of the data file matters: the merge file takes it with the .cdi
        // suffix.
        const QString path = dir.filePath(QStringLiteral("QuandrivolDB.cdb"));
        // Framed by header lines so that the line is converted where a real file has it.
        write(path, "#CDBID: ZELK\r\n" + cdb + "\r\n#END\r\n");
        ConvertCdbToCdi(path);
        QCOMPARE(readAll(dir.filePath(QStringLiteral("QuandrivolDB.cdi"))),
                 "#CDBID: ZELK\r\n" + cdi + "\r\n#END\r\n");
    }

    // A whole file: line ends become CR LF whatever the data file used, the data file stays as it was, and
    // an older merge file is replaced.
    void wholeFile()
    {
        QTemporaryDir dir;
        const QString cdbPath = dir.filePath(QStringLiteral("QuandrivolPrefs.cdb"));
        const QByteArray cdb
            = "#CDBID: ZELK\n#SYNCMODE: REPLACE\r\n0x00000009,0x0004,\"k\",\"a\",\"\",\"\",1,2,3\r"
              "0x0000000A,0x0002,\"d\",\"\",\"\",\"\",,,";
        write(cdbPath, cdb);
        // An older merge file, longer than the new output, is put in place first; any of its bytes
        // left over would show in the comparison.
        write(dir.filePath(QStringLiteral("QuandrivolPrefs.cdi")), QByteArray(5000, 'x'));
        ConvertCdbToCdi(cdbPath);
        QCOMPARE(
            readAll(dir.filePath(QStringLiteral("QuandrivolPrefs.cdi"))),
            QByteArray("#CDBID: ZELK\r\n#SYNCMODE: MERGE\r\n0x00000000,0x0000,\"k\",\"a\",\"\",\"\",1,2,3\r\n"
                       "0x00000000,0x0002,\"d\",\"\",\"\",\"\",,,\r\n"));
        // Conversion only reads the data file; its mixed LF, CR LF and lone CR endings are still
        // there.
        QCOMPARE(readAll(cdbPath), cdb);
    }

    void missingFileWritesNothing()
    {
        QTemporaryDir dir;
        // A missing data file is neither an error nor a reason to create a merge file; an
        // exception would fail the test.
        ConvertCdbToCdi(dir.filePath(QStringLiteral("QuandrivolDB.cdb")));
        // Hidden and system entries are counted too, so no stray temporary file can slip past.
        QVERIFY(
            QDir(dir.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    }

    // A write that fails part-way (a full disk) is reported and leaves the older merge file whole.
    void failedWriteKeepsTheOldMergeFile()
    {
        QTemporaryDir dir;
        const QString cdbPath = dir.filePath(QStringLiteral("QuandrivolDB.cdb"));
        QByteArray cdb = "#CDBID: ZELK\r\n";
        // Each record line is 64 bytes, so the data file is about 12,800 bytes, far beyond the
        // 1000-byte limit set below.
        for (int i = 0; i < 200; ++i)
            cdb += "0x00000001,0x0004,\"a record line long enough to fill the file\"\r\n";
        write(cdbPath, cdb);
        const QString cdiPath = dir.filePath(QStringLiteral("QuandrivolDB.cdi"));
        write(cdiPath, "#the older merge file\r\n");
        bool thrown = false;
        {
            // The limit lives only in this block, so it has ended before the files are read back
            // and compared.
            FileSizeLimit limit(1000);
            if (!limit.isActive())
                QSKIP("the file size limit cannot be set here");
            try {
                ConvertCdbToCdi(cdbPath);
            } catch (const AppError &error) {
                thrown = true;
                // The reported error names the merge file that could not be written.
                QVERIFY2(error.description().contains(QStringLiteral("QuandrivolDB.cdi")),
                         qPrintable(error.description()));
            }
        }
        QVERIFY(thrown);
        QCOMPARE(readAll(cdiPath), QByteArray("#the older merge file\r\n"));
        // Exactly the data file and the old merge file remain: the failed write left no partial or
        // temporary file behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }
};

QTEST_GUILESS_MAIN(tst_CdiConversion)
#include "tst_cdiconversion.moc"
