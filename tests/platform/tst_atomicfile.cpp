// Whole-file writes through a temporary file: a failure leaves the old file and says why.
#include "AtomicFile.h"
#include "FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/wait.h>
#include <unistd.h>
#endif

using platform::WriteFailure;
using platform::writeFileAtomically;

namespace {

// Reads a file whole; one that cannot be opened gives the text <missing>, which no expected
// contents match.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Holds the three results of writeFileAtomically in one value, so a write done in a child process
// reports back in the same shape as one done here.
struct Outcome
{
    bool written = false;
    QString reason;
    WriteFailure failure = WriteFailure::None;
};

#ifdef Q_OS_UNIX
// Permissions do not hold root back: as root the write runs in a child process as the user nobody.
Outcome writeAsOrdinaryUser(const QString &path, const QByteArray &bytes)
{
    Outcome outcome;
    // Without root the folder permissions already apply, so the write runs in this process.
    if (geteuid() != 0) {
        outcome.written = writeFileAtomically(path, bytes, &outcome.reason, &outcome.failure);
        return outcome;
    }
    // The child's outcome comes back through this pipe as text, since its memory is its own after
    // fork.
    int fds[2];
    if (::pipe(fds) != 0)
        qFatal("no pipe");
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        // The group is changed first: once setuid has given up root, setgid would be refused. A
        // failure exits with 2, which the parent turns into qFatal.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        Outcome result;
        result.written = writeFileAtomically(path, bytes, &result.reason, &result.failure);
        // Report layout: 0 or 1 for written, a space, the failure as an integer, a space, then the
        // reason in UTF-8, which may itself contain spaces.
        const QByteArray report = QByteArray::number(int(result.written)) + ' '
            + QByteArray::number(int(result.failure)) + ' ' + result.reason.toUtf8();
        // _exit ends the forked copy without running exit handlers or static destructors inherited
        // from the parent.
        [[maybe_unused]] const ssize_t n = ::write(fds[1], report.constData(), size_t(report.size()));
        ::_exit(0);
    }
    ::close(fds[1]);
    QByteArray report;
    char buffer[256];
    ssize_t n = 0;
    // read returns 0 once every write end is closed; the parent closed its own copy just above, or
    // this loop would never end.
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0)
        report.append(buffer, n);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        qFatal("the child process could not become the user nobody");
    const QList<QByteArray> parts = report.split(' ');
    outcome.written = parts.value(0) == "1";
    outcome.failure = WriteFailure(parts.value(1).toInt());
    // The reason is cut after the first two fields and their two separators rather than taken from
    // the split, so its spaces survive: with one-digit fields it starts at offset 1 + 1 + 2 = 4.
    outcome.reason = QString::fromUtf8(report.mid(parts.value(0).size() + parts.value(1).size() + 2));
    return outcome;
}
#endif

} // namespace

class tst_AtomicFile : public QObject
{
    Q_OBJECT

private slots:
    void writesAndReplaces()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("data.cdb");
        QVERIFY(writeFileAtomically(path, "first"));
        QString reason = "untouched";
        // failure starts as Write so the later comparison proves a success sets it back to None.
        WriteFailure failure = WriteFailure::Write;
        QVERIFY(writeFileAtomically(path, "second", &reason, &failure));
        QCOMPARE(contents(path), QByteArray("second"));
        QCOMPARE(int(failure), int(WriteFailure::None));
        // Hidden files are listed too, so a leftover temporary file of any name would show.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList {"data.cdb"});
    }

    // A file given piece by piece, well past the point where the system is asked to start writing it out,
    // arrives whole; a writer given up before its commit leaves the old file and no temporary file.
    void piecesArriveWholeOrNotAtAll()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("data.cdb");
        QVERIFY(writeFileAtomically(path, "old"));
        // 300 pieces of 10007 bytes, 3,002,100 in all, each piece a different letter in turn so a
        // lost or shifted piece changes the result.
        QByteArray whole;
        for (int piece = 0; piece < 300; ++piece)
            whole += QByteArray(10007, char('a' + piece % 26));
        {
            // This writer goes out of scope without commit: destruction alone must drop its
            // temporary file and leave the target as it was.
            platform::AtomicFileWriter writer(path);
            QVERIFY(writer.open());
            for (qsizetype at = 0; at < whole.size(); at += 10007)
                QVERIFY(writer.write(whole.mid(at, 10007)));
            QCOMPARE(contents(path), QByteArray("old"));
        }
        QCOMPARE(contents(path), QByteArray("old"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList {"data.cdb"});

        platform::AtomicFileWriter writer(path);
        QVERIFY(writer.open());
        for (qsizetype at = 0; at < whole.size(); at += 10007)
            QVERIFY(writer.write(whole.mid(at, 10007)));
        QVERIFY(writer.commit());
        QCOMPARE(contents(path), whole);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList {"data.cdb"});
    }

    // After a failure the writer refuses everything else and keeps the first reason.
    void failureIsFinal()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("data.cdb");
        QVERIFY(writeFileAtomically(path, "old"));
        platform::AtomicFileWriter writer(path);
        QVERIFY(writer.open());
        {
            // While the limit is in scope the process cannot grow a file past 4096 bytes, so the
            // 20000-byte write fails with the system's reason; the test is skipped where the limit
            // cannot be set.
            FileSizeLimit limit(4096);
            if (!limit.isActive())
                QSKIP("the file size limit cannot be set here");
            QVERIFY(!writer.write(QByteArray(20000, 'x')));
        }
        QCOMPARE(writer.errorString(), QStringLiteral("File too large"));
        QCOMPARE(int(writer.failure()), int(WriteFailure::Write));
        // The limit has ended, so this small write would succeed on a fresh writer; its refusal
        // shows the failure is kept.
        QVERIFY(!writer.write("more"));
        QVERIFY(!writer.commit());
        QCOMPARE(writer.errorString(), QStringLiteral("File too large"));
        QCOMPARE(contents(path), QByteArray("old"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList {"data.cdb"});
    }

    // The reason is the system's, never "Unknown error"; the old file stays and no temporary file is left.
    void failureSaysWhy_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<WriteFailure>("failure");
        QTest::newRow("file-size limit reached part-way") << "limit"
                                                          << "File too large" << WriteFailure::Write;
        QTest::newRow("folder missing") << "missing"
                                        << "No such file or directory" << WriteFailure::Create;
        QTest::newRow("read-only folder") << "read-only"
                                          << "Permission denied" << WriteFailure::Create;
    }
    void failureSaysWhy()
    {
        QFETCH(QString, situation);
        QFETCH(QString, reason);
        QFETCH(WriteFailure, failure);
        QTemporaryDir dir;
        QString folder = dir.filePath("data");
        QVERIFY(QDir().mkpath(folder));
        const QByteArray old = "old contents\r\n";
        const QByteArray bytes(20000, 'x');
        // The missing row points at a folder that was never made, so no old file exists there and
        // the temporary file cannot be created.
        if (situation == "missing")
            folder = dir.filePath("gone");
        const QString path = folder + "/data.cdb";
        if (situation != "missing") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(old);
        }

        Outcome outcome;
        if (situation == "limit") {
            FileSizeLimit limit(4096);
            if (!limit.isActive())
                QSKIP("the file size limit cannot be set here");
            outcome.written = writeFileAtomically(path, bytes, &outcome.reason, &outcome.failure);
        } else if (situation == "read-only") {
#ifdef Q_OS_UNIX
            // The test folder stays reachable by others, the data folder loses every write bit,
            // and data.cdb itself stays writable by all: a write in place would succeed, so the
            // Create failure shows the writer needs a new file in the folder.
            QVERIFY(QFile::setPermissions(dir.path(),
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                              | QFile::ReadOther | QFile::ExeOther));
            QVERIFY(QFile::setPermissions(
                folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
            QVERIFY(QFile::setPermissions(
                path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::WriteOther));
            outcome = writeAsOrdinaryUser(path, bytes);
            // Write access comes back so QTemporaryDir can remove the folder.
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
#else
            QSKIP("folder permissions are a POSIX matter");
#endif
        } else {
            outcome.written = writeFileAtomically(path, bytes, &outcome.reason, &outcome.failure);
        }
        QVERIFY(!outcome.written);
        QCOMPARE(outcome.reason, reason);
        QCOMPARE(int(outcome.failure), int(failure));
        // With the folder missing there is no old file to keep.
        if (situation != "missing") {
            QCOMPARE(contents(path), old);
            QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList {"data.cdb"});
        }
    }
};

QTEST_GUILESS_MAIN(tst_AtomicFile)
#include "tst_atomicfile.moc"
