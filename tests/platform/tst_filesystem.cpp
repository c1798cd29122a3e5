#include "FileSystem.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace platform;

namespace {

void touch(const QString &path, const QByteArray &bytes = "x")
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

constexpr QFile::Permissions kReadOnly
    = QFile::ReadOwner | QFile::ReadUser | QFile::ReadGroup | QFile::ReadOther;

} // namespace

class tst_FileSystem : public QObject
{
    Q_OBJECT
private slots:
    void fileExists_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("expected");
        // The folder holds: QuandrivolDB.cdb, notes (no dot), Backup/ (a folder), .hidden.cdi
        QTest::newRow("file") << "QuandrivolDB.cdb" << true;
        QTest::newRow("missing file") << "QuandrivolPrefs.cdb" << false;
        QTest::newRow("folder") << "Backup" << true;
        QTest::newRow("folder with separator") << "Backup/" << true;
        QTest::newRow("folder with backslash") << "Backup\\" << true;
        QTest::newRow("star matches the file") << "*.cdb" << true;
        QTest::newRow("question marks") << "Quandrivol??.cdb" << true;
        QTest::newRow("star matches the folder") << "Back*" << true;
        QTest::newRow("star dot star matches a name without dot") << "no*.*" << true;
        QTest::newRow("hidden file does not match") << "*.cdi" << false;
        QTest::newRow("hidden file by name") << ".hidden.cdi" << false;
        QTest::newRow("no match") << "*.bak" << false;
        QTest::newRow("missing folder") << "nowhere/*.cdb" << false;
        QTest::newRow("wildcard in backslash path") << "Backup\\*.cdi" << true;
    }
    void fileExists()
    {
        QFETCH(QString, pattern);
        QFETCH(bool, expected);
        QTemporaryDir dir;
        touch(dir.filePath("QuandrivolDB.cdb"));
        touch(dir.filePath("notes"));
        touch(dir.filePath(".hidden.cdi"));
        QVERIFY(QDir(dir.path()).mkdir("Backup"));
        touch(dir.filePath("Backup/one.cdi"));
        QCOMPARE(FileExists(dir.path() + QLatin1Char('/') + pattern), expected);
    }

    // The question about one named file sees it whatever its name: hidden files and dangling links too.
    void pathExists_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("expected");
        QTest::newRow("file") << "QuandrivolDB.cdb" << true;
        QTest::newRow("hidden file") << ".amort.csv" << true;
        QTest::newRow("folder") << "Backup" << true;
        QTest::newRow("hidden folder") << ".cache" << true;
        QTest::newRow("backslash path") << "Backup\\one.cdi" << true;
        QTest::newRow("link to nothing") << "dangling" << true;
        QTest::newRow("missing file") << "QuandrivolPrefs.cdb" << false;
        QTest::newRow("wildcards are plain characters") << "*.cdb" << false;
        QTest::newRow("missing folder") << "nowhere/.amort.csv" << false;
    }
    void pathExists()
    {
        QFETCH(QString, name);
        QFETCH(bool, expected);
        QTemporaryDir dir;
        touch(dir.filePath("QuandrivolDB.cdb"));
        touch(dir.filePath(".amort.csv"));
        QVERIFY(QDir(dir.path()).mkdir("Backup"));
        QVERIFY(QDir(dir.path()).mkdir(".cache"));
        touch(dir.filePath("Backup/one.cdi"));
        QVERIFY(QFile::link(dir.filePath("gone"), dir.filePath("dangling")));
        QCOMPARE(platform::pathExists(dir.path() + QLatin1Char('/') + name), expected);
    }

    void fileExistsOnEmptyOrBadNames()
    {
        QVERIFY(!FileExists(QString()));
        QVERIFY(!FileExists(QStringLiteral("/no/such/drive/*.cdi")));
        QVERIFY(!platform::pathExists(QString()));
    }

    void cdiFileAppearing()
    {
        QTemporaryDir dir;
        const QString pattern = dir.path() + QStringLiteral("/*.cdi");
        QVERIFY(!FileExists(pattern));
        touch(dir.filePath("QuandrivolDB.cdi"));
        QVERIFY(FileExists(pattern));
    }

    void specialFolders()
    {
        for (int csidl : {CSIDL_PERSONAL, CSIDL_PROGRAM_FILES}) {
            const QString folder = GetSpecialFolder(csidl);
            QVERIFY2(!folder.isEmpty(), qPrintable(QString::number(csidl)));
            QVERIFY(folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')));
        }
        QVERIFY(GetSpecialFolder(9999).isEmpty());
    }

    void deletingAReadOnlyFileIsRefusedEvenForRoot()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("ZELKcn20.dll");
        touch(path);
        QVERIFY(QFile::setPermissions(path, kReadOnly));
        QVERIFY(isReadOnly(path));
        QCOMPARE(deleteFile(path), FileResult::AccessDenied);
        QVERIFY(QFile::exists(path));
        QCOMPARE(fileResultText(FileResult::AccessDenied), QStringLiteral("Access is denied."));
        QVERIFY(QFile::setPermissions(path, kReadOnly | QFile::WriteOwner));
        QCOMPARE(deleteFile(path), FileResult::Success);
        QVERIFY(!QFile::exists(path));
        QCOMPARE(deleteFile(path), FileResult::FileNotFound);
        QCOMPARE(deleteFile(dir.filePath("nowhere/file")), FileResult::PathNotFound);
    }

    void copying()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath("a.cdb");
        const QString target = dir.filePath("b.cdb");
        touch(source, "new contents");
        touch(target, "old");
        QCOMPARE(copyFile(source, target, true), FileResult::FileExists);
        QCOMPARE(copyFile(source, target), FileResult::Success);
        QFile t(target);
        QVERIFY(t.open(QIODevice::ReadOnly));
        QCOMPARE(t.readAll(), QByteArray("new contents"));
        t.close();
        QVERIFY(QFile::setPermissions(target, kReadOnly));
        QCOMPARE(copyFile(source, target), FileResult::AccessDenied);
        QCOMPARE(copyFile(dir.filePath("missing"), dir.filePath("c")), FileResult::FileNotFound);
        QCOMPARE(copyFile(source, dir.filePath("nowhere/c")), FileResult::PathNotFound);
    }
};

QTEST_GUILESS_MAIN(tst_FileSystem)
#include "tst_filesystem.moc"
