/*
 * Tests the platform file helpers against scratch folders: wildcard and exact-name existence
 * checks, delete and copy with their FileResult codes, special folder lookup, modes for owner-only
 * and shared files, whole-file reads bounded by a size limit, and absolute-folder checks. Each
 * test makes its own QTemporaryDir, fills it through touch, calls one helper and compares the
 * result or the resulting file. The mode tests are built only on Unix, and the read and
 * absolute-folder tests on everything but Windows.
 */
#include "FileSystem.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace platform;

namespace {

// Creates or truncates the file and writes bytes. QVERIFY in this void helper returns only from
// the helper, so a failed open is reported but the calling test goes on.
void touch(const QString &path, const QByteArray &bytes = "x")
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Read bits for owner, user, group and others and no write bit; owner and user are separate flags
// in Qt.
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
        QTest::newRow("a backslash is part of a name") << "Backup\\" << false;
        QTest::newRow("name with a backslash") << "odd\\name" << true;
        QTest::newRow("star matches the file") << "*.cdb" << true;
        QTest::newRow("question marks") << "Quandrivol??.cdb" << true;
        QTest::newRow("star matches the folder") << "Back*" << true;
        QTest::newRow("star dot star matches a name without dot") << "no*.*" << true;
        QTest::newRow("hidden file does not match") << "*.cdi" << false;
        QTest::newRow("hidden file by name") << ".hidden.cdi" << false;
        QTest::newRow("no match") << "*.bak" << false;
        QTest::newRow("missing folder") << "nowhere/*.cdb" << false;
        // one.cdi lies in Backup, but with the backslash the pattern asks for a name in the
        // scratch folder itself.
        QTest::newRow("a backslash is no separator before a wildcard") << "Backup\\*.cdi" << false;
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
        touch(dir.filePath("odd\\name"));
        QCOMPARE(FileExists(dir.path() + QLatin1Char('/') + pattern), expected);
    }

    // The question about one named file sees it whatever its name: hidden files and dangling links too.
    void pathExists_data()
    {
        // Unlike fileExists, the exact-name check finds dot-named files and folders, and a
        // symbolic link counts even when its target is missing; wildcard characters are taken
        // literally.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("expected");
        QTest::newRow("file") << "QuandrivolDB.cdb" << true;
        QTest::newRow("hidden file") << ".amort.csv" << true;
        QTest::newRow("folder") << "Backup" << true;
        QTest::newRow("hidden folder") << ".cache" << true;
        QTest::newRow("a backslash is part of a name") << "Backup\\one.cdi" << false;
        QTest::newRow("name with a backslash") << "odd\\name" << true;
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
        touch(dir.filePath("odd\\name"));
        // Makes dangling a link to gone, which is never created.
        QVERIFY(QFile::link(dir.filePath("gone"), dir.filePath("dangling")));
        QCOMPARE(platform::pathExists(dir.path() + QLatin1Char('/') + name), expected);
    }

    void fileExistsOnEmptyOrBadNames()
    {
        // An empty path is false for both checks, not the current folder; a wildcard under a
        // missing folder is false too.
        QVERIFY(!FileExists(QString()));
        QVERIFY(!FileExists(QStringLiteral("/no/such/drive/*.cdi")));
        QVERIFY(!platform::pathExists(QString()));
    }

    void cdiFileAppearing()
    {
        QTemporaryDir dir;
        const QString pattern = dir.path() + QStringLiteral("/*.cdi");
        // The check runs afresh on each call: false before the .cdi file exists, true right after.
        QVERIFY(!FileExists(pattern));
        touch(dir.filePath("QuandrivolDB.cdi"));
        QVERIFY(FileExists(pattern));
    }

    void specialFolders()
    {
        for (int csidl : {CSIDL_PERSONAL, CSIDL_PROGRAM_FILES}) {
            // Each known folder comes back non-empty and ending in a separator of either kind.
            const QString folder = GetSpecialFolder(csidl);
            QVERIFY2(!folder.isEmpty(), qPrintable(QString::number(csidl)));
            QVERIFY(folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')));
        }
        // Any other id, such as 9999, gives an empty string.
        QVERIFY(GetSpecialFolder(9999).isEmpty());
    }

    void deletingAReadOnlyFileIsRefusedEvenForRoot()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("ZELKcn20.dll");
        touch(path);
        QVERIFY(QFile::setPermissions(path, kReadOnly));
        QVERIFY(isReadOnly(path));
        // The file sits in a writable folder, where the system alone would allow removing it;
        // deleteFile still refuses because the file itself has no write bit, so the result does
        // not depend on running as root.
        QCOMPARE(deleteFile(path), FileResult::AccessDenied);
        QVERIFY(QFile::exists(path));
        QCOMPARE(fileResultText(FileResult::AccessDenied), QStringLiteral("Access is denied."));
        // Giving the owner write access is enough for the delete to go through.
        QVERIFY(QFile::setPermissions(path, kReadOnly | QFile::WriteOwner));
        QCOMPARE(deleteFile(path), FileResult::Success);
        QVERIFY(!QFile::exists(path));
        // A file already gone is FileNotFound; a missing folder on the way is PathNotFound.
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
        // With the third argument true an existing target is refused; the default overwrites it.
        QCOMPARE(copyFile(source, target, true), FileResult::FileExists);
        QCOMPARE(copyFile(source, target), FileResult::Success);
        QFile t(target);
        QVERIFY(t.open(QIODevice::ReadOnly));
        QCOMPARE(t.readAll(), QByteArray("new contents"));
        t.close();
        QVERIFY(QFile::setPermissions(target, kReadOnly));
        // A read-only target is refused, not replaced.
        QCOMPARE(copyFile(source, target), FileResult::AccessDenied);
        QCOMPARE(copyFile(dir.filePath("missing"), dir.filePath("c")), FileResult::FileNotFound);
        QCOMPARE(copyFile(source, dir.filePath("nowhere/c")), FileResult::PathNotFound);
        // Larger than a piece: the copy arrives whole.
        QByteArray large;
        // Numbers 0 to 299999, each with a comma: 1,688,890 digits plus 300,000 commas, 1,988,890
        // bytes.
        for (int i = 0; i < 300000; ++i)
            large += QByteArray::number(i) + ',';
        touch(source, large);
        QCOMPARE(copyFile(source, dir.filePath("large.cdb")), FileResult::Success);
        QFile copied(dir.filePath("large.cdb"));
        QVERIFY(copied.open(QIODevice::ReadOnly));
        QCOMPARE(copied.readAll(), large);
#ifdef Q_OS_UNIX
        // A pipe nobody writes to would make the copy wait for ever.
        const QString pipe = dir.filePath("pipe");
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        // The fifo is refused, and no target file is created.
        QCOMPARE(copyFile(pipe, dir.filePath("d")), FileResult::AccessDenied);
        QVERIFY(!QFile::exists(dir.filePath("d")));
#endif
    }

#ifdef Q_OS_UNIX
    // The data folder's files may hold the password: written or copied as the user's alone, rewritten files
    // too; other files keep what the system or their source gives them.
    void ownerOnlyFiles_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("before"); // the existing target's or the source's mode
        QTest::addColumn<bool>("ownerOnly");
        QTest::addColumn<int>("mode");
        // Modes with umask 022: a shared new file gets 0666 masked to 0644, a shared rewrite or
        // copy keeps 0640. Owner-only clears every group and other bit and gives the owner read
        // and write, keeping the owner's execute bit from the source: 0755 becomes 0700, 0444
        // becomes 0600, and a rewritten 0644 file becomes 0600.
        QTest::newRow("new file") << "write" << -1 << true << 0600;
        QTest::newRow("rewritten file") << "write" << 0644 << true << 0600;
        QTest::newRow("shared new file") << "write" << -1 << false << 0644;
        QTest::newRow("shared rewrite keeps") << "write" << 0640 << false << 0640;
        QTest::newRow("copy of a readable file") << "copy" << 0644 << true << 0600;
        QTest::newRow("copy of a program") << "copy" << 0755 << true << 0700;
        QTest::newRow("copy of a read-only file") << "copy" << 0444 << true << 0600;
        QTest::newRow("shared copy keeps") << "copy" << 0640 << false << 0640;
    }
    void ownerOnlyFiles()
    {
        QFETCH(QString, how);
        QFETCH(int, before);
        QFETCH(bool, ownerOnly);
        QFETCH(int, mode);
        // The umask is fixed at 022 so the shared rows do not depend on the caller's setting; it
        // is put back before the checks.
        const mode_t oldMask = ::umask(022);
        QTemporaryDir dir;
        const QString target = dir.filePath("QuandrivolPrefs.cdb");
        const auto access = ownerOnly ? platform::FileAccess::OwnerOnly : platform::FileAccess::Shared;
        if (how == "write") {
            if (before >= 0) {
                touch(target, "old");
                QCOMPARE(::chmod(QFile::encodeName(target).constData(), mode_t(before)), 0);
            }
            QVERIFY(platform::writeFileAtomically(target, "new", nullptr, nullptr, access));
        } else {
            const QString source = dir.filePath("source");
            touch(source, "new");
            QCOMPARE(::chmod(QFile::encodeName(source).constData(), mode_t(before)), 0);
            QCOMPARE(copyFile(source, target, false, access), FileResult::Success);
        }
        ::umask(oldMask);
        // Value-initialised so every field starts at zero.
        struct stat info
        {
        };
        QCOMPARE(::stat(QFile::encodeName(target).constData(), &info), 0);
        // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type bits.
        QCOMPARE(int(info.st_mode & 07777), mode);
        QFile written(target);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), QByteArray("new"));
    }
#endif

#ifndef Q_OS_WIN
    // A file is read whole only when it is a regular file no longer than the limit: a pipe would block
    // the program, a device never end, a huge sparse file take the memory. Each is refused unopened.
    void readRegularFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason"); // empty: read
        // The limit is 100 bytes, so 100 bytes are read and 101 refused; the reason gives the size
        // in bytes.
        QTest::newRow("regular, at the limit") << "full" << QString();
        QTest::newRow("one byte more")
            << "over"
            << "is 101 bytes long, more than the largest file the program reads (100 bytes)";
        // The sparse file is 2^32 = 4294967296 bytes by its stated size, though no data was
        // written to it.
        QTest::newRow("sparse 4 GB")
            << "sparse"
            << "is 4294967296 bytes long, more than the largest file the program reads (100 bytes)";
        QTest::newRow("pipe") << "fifo"
                              << "is not a regular file (a folder, a pipe or a device)";
        // The link points at /dev/zero, so the check follows it and finds a device.
        QTest::newRow("link to a device") << "device"
                                          << "is not a regular file (a folder, a pipe or a device)";
        QTest::newRow("folder") << "folder"
                                << "is not a regular file (a folder, a pipe or a device)";
        QTest::newRow("missing") << "missing"
                                 << "does not exist";
    }
    void readRegularFile()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = dir.filePath("file");
        if (kind == "full" || kind == "over") {
            touch(path, QByteArray(kind == "full" ? 100 : 101, 'x'));
        } else if (kind == "sparse") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // resize sets the length to 2^32 bytes without writing any data.
            QVERIFY(file.resize(qint64(1) << 32));
        } else if (kind == "fifo") {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == "device") {
            QVERIFY(QFile::link("/dev/zero", path));
        } else if (kind == "folder") {
            QVERIFY(QDir().mkdir(path));
        }
        // bytes starts non-empty so a refusal can be seen to leave it unchanged; why stays empty
        // on success.
        QByteArray bytes = "before";
        QString why;
        // The return value is true exactly for the rows with no reason.
        QCOMPARE(platform::readRegularFile(path, 100, &bytes, &why), reason.isEmpty());
        QCOMPARE(why, reason);
        QCOMPARE(bytes, reason.isEmpty() ? QByteArray(100, 'x') : QByteArray("before"));
    }

    // Without a limit (the largest qint64, as a reader before the loan book sets the limit passes), a file
    // of several pieces is read whole.
    void readRegularFileWithoutLimit()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("file");
        QByteArray contents;
        // Numbers 0 to 399999 with commas: 2,688,890 bytes.
        for (int i = 0; i < 400000; ++i)
            contents += QByteArray::number(i) + ',';
        touch(path, contents);
        QByteArray bytes;
        // With the largest qint64 as the limit no file here can exceed it.
        QVERIFY(platform::readRegularFile(path, std::numeric_limits<qint64>::max(), &bytes));
        QCOMPARE(bytes, contents);
    }

    // A stored folder is absolute only as this system names folders.
    void isAbsoluteFolder_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("absolute");
        // A folder starting with a slash is absolute; empty, relative, parent-relative,
        // drive-letter and Qt resource (:/) forms are not.
        QTest::newRow("root") << "/" << true;
        QTest::newRow("absolute") << "/home/x/Backup/" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("relative") << "Backup" << false;
        QTest::newRow("parent") << "../escape/" << false;
        QTest::newRow("drive") << "C:\\Users\\x\\" << false;
        QTest::newRow("resource") << ":/Backup/" << false;
    }
    void isAbsoluteFolder()
    {
        QFETCH(QString, folder);
        QFETCH(bool, absolute);
        QCOMPARE(platform::isAbsoluteFolder(folder), absolute);
    }
#endif
};

// Runs under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(tst_FileSystem)
#include "tst_filesystem.moc"
