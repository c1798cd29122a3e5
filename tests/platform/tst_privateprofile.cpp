/*
 * Tests readProfileString and writeProfileString, which read and write INI-style entries, against
 * real files in a temporary folder. Each test writes or reads raw bytes with the local helpers, so
 * the exact file layout is checked and not only what reads back: CR LF line ends, where new lines
 * go, blank lines and code page bytes. Reads go through read(), which passes "<default>" as the
 * default, so a missing entry is told apart from an empty one. A return of 1 from
 * writeProfileString means the file was changed, and 0 means the write was refused and the file
 * left as it was.
 */
#include "FileSystem.h"
#include "PrivateProfile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace platform;

namespace {

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A missing or unreadable file reads as an empty array, so comparisons against expected bytes fail
// plainly instead of throwing.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The size of 255 fits every value in kSample, so no row here is cut short; "<default>" comes back
// whenever the section, the key or the file is missing.
QString read(const QString &section, const QString &key, const QString &path, int size = 255)
{
    QString value;
    readProfileString(section, key, QStringLiteral("<default>"), &value, size, path);
    return value;
}

// Holds one comment line, a value with a trailing backslash, a key with blanks on both sides of
// '=', a quoted value, and a blank line before the second section; each reading row looks up one
// of these.
const QByteArray kSample = "; settings of the program\r\n"
                           "[Main]\r\n"
                           "DataPath=C:\\Data\\\r\n"
                           "  PrintRange = 2  \r\n"
                           "Quoted=\"  padded  \"\r\n"
                           "\r\n"
                           "[Form]\r\n"
                           "Left=1200\r\n";

} // namespace

class tst_PrivateProfile : public QObject
{
    Q_OBJECT
private slots:
    void reading_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "Main"
                               << "DataPath"
                               << "C:\\Data\\";
        // Section and key names are matched without regard to letter case, in both directions.
        QTest::newRow("section and key in other case") << "MAIN"
                                                       << "datapath"
                                                       << "C:\\Data\\";
        QTest::newRow("blanks around key and value") << "Main"
                                                     << "PrintRange"
                                                     << "2";
        // Only the enclosing pair of double quotes is removed; the blanks inside them stay, unlike
        // the blanks around PrintRange, which are dropped.
        QTest::newRow("quotes removed, inner blanks kept") << "Main"
                                                           << "Quoted"
                                                           << "  padded  ";
        QTest::newRow("later section") << "form"
                                       << "LEFT"
                                       << "1200";
        // Left exists only in [Form], so a lookup in [Main] must stop at the next section header
        // and not run on into it.
        QTest::newRow("missing key") << "Main"
                                     << "Left"
                                     << "<default>";
        QTest::newRow("missing section") << "Other"
                                         << "Left"
                                         << "<default>";
        // A line starting with ';' is skipped even when its whole text is asked for as a key.
        QTest::newRow("comment is no key") << "Main"
                                           << "; settings of the program"
                                           << "<default>";
    }
    void reading()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath("a.ini");
        writeBytes(path, kSample);
        // Each row gets a fresh file in its own temporary folder, so no row sees another's
        // changes.
        QCOMPARE(read(section, key, path), expected);
    }

    void missingFileGivesTheDefault()
    {
        QTemporaryDir dir;
        QCOMPARE(read("Main", "Key", dir.filePath("none.ini")), QStringLiteral("<default>"));
    }

    void resultIsCutToTheBuffer()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("a.ini");
        const QString longValue(300, QLatin1Char('x'));
        QCOMPARE(writeProfileString("Main", "Long", longValue, path), 1);
        QString value;
        // With a size of 255, at most 254 characters come back, and the return is the count
        // actually stored: here the 300 characters written are cut to 254.
        QCOMPARE(readProfileString("Main", "Long", QString(), &value, 255, path), 254);
        QCOMPARE(value, longValue.left(254));
        // The default is cut the same way.
        QCOMPARE(readProfileString("Main", "Missing", longValue, &value, 255, path), 254);
    }

    void writingKeepsEveryOtherLine()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("a.ini");
        writeBytes(path, kSample);
        // The existing line is replaced where it stands, spelled as in this call and without its
        // old blanks, so "  PrintRange = 2  " becomes "printrange=0".
        QCOMPARE(writeProfileString("main", "printrange", "0", path), 1);
        // A new key goes to the end of its section, before the blank line that separates [Main]
        // from [Form].
        QCOMPARE(writeProfileString("Main", "ExportFile", "C:\\out.txt", path), 1);
        // A missing section is added at the end of the file, after a blank line.
        QCOMPARE(writeProfileString("Extra", "Key", "Value", path), 1);
        QCOMPARE(readBytes(path),
                 QByteArray("; settings of the program\r\n"
                            "[Main]\r\n"
                            "DataPath=C:\\Data\\\r\n"
                            "printrange=0\r\n"
                            "Quoted=\"  padded  \"\r\n"
                            "ExportFile=C:\\out.txt\r\n"
                            "\r\n"
                            "[Form]\r\n"
                            "Left=1200\r\n"
                            "\r\n"
                            "[Extra]\r\n"
                            "Key=Value\r\n"));
    }

    void firstWriteCreatesTheFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("new.ini");
        QCOMPARE(writeProfileString("Form", "Top", "300", path), 1);
        // With no file yet, the result holds only the new section and key, with no leading blank
        // line.
        QCOMPARE(readBytes(path), QByteArray("[Form]\r\nTop=300\r\n"));
        QCOMPARE(read("Form", "Top", path), QStringLiteral("300"));
    }

    void textIsInTheAnsiCodePage()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("a.ini");
        QCOMPARE(writeProfileString("Main", "Sym", QStringLiteral("\u20AC\u00E9"), path), 1);
        // Each character is stored as one byte of the ANSI code page, not as UTF-8, and reads back
        // as the same characters.
        QVERIFY(readBytes(path).contains("Sym=\x80\xE9\r\n"));
        QCOMPARE(read("Main", "Sym", path), QStringLiteral("\u20AC\u00E9"));
        // Never silently changed: a character the code page lacks is refused and the file left alone.
        const QByteArray before = readBytes(path);
        QCOMPARE(writeProfileString("Main", "Sym", QStringLiteral("\u4E2D"), path), 0);
        QCOMPARE(readBytes(path), before);
    }

    void failedWriteLeavesTheFileWhole()
    {
        QTemporaryDir dir;
        // The missing folder is not created, so the write fails and no file appears.
        QCOMPARE(writeProfileString("Main", "Key", "v", dir.filePath("missing/a.ini")), 0);
        QVERIFY(!QFile::exists(dir.filePath("missing/a.ini")));
        // A line break would read back as a different entry.
        const QString path = dir.filePath("a.ini");
        writeBytes(path, kSample);
        QCOMPARE(writeProfileString("Main", "Key", "two\r\nlines", path), 0);
        QCOMPARE(readBytes(path), kSample);
    }
};

QTEST_GUILESS_MAIN(tst_PrivateProfile)
#include "tst_privateprofile.moc"
