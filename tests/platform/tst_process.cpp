/*
 * Tests RunAndWait and splitCommandLine by starting a helper program that writes its working
 * directory and arguments, separated by NULs, to the file named in QZ_ARGDUMP_OUT. initTestCase
 * copies the helper once into a folder whose path contains blanks, so every command line must
 * quote it. init deletes the dump before each test, so a dump left by an earlier test cannot pass.
 * The helper inherits variables set through EnvGuard, and the tests also use QZ_ARGDUMP_EXIT and
 * QZ_ARGDUMP_CRASH to steer it. Each test checks the started, exitCode and error fields of the
 * result.
 */
#include "Process.h"
#include "commandlines.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using platform::RunAndWait;
using platform::splitCommandLine;

namespace {

// Sets an environment variable for one scope: the helper program inherits it.
class EnvGuard
{
public:
    // Only the name pointer is kept, not a copy, so the name must outlive the guard; the string
    // literals used here do.
    EnvGuard(const char *name, const QByteArray &value)
        : m_name(name)
    {
        qputenv(name, value);
    }
    // The variable is removed, not restored, so any value it had before the guard is lost when the
    // guard ends.
    ~EnvGuard() { qunsetenv(m_name); }
    EnvGuard(const EnvGuard &) = delete;
    EnvGuard &operator=(const EnvGuard &) = delete;

private:
    const char *m_name;
};

// Wraps a path in double quotes with native separators, so it stays one argument despite its
// blanks.
QString quoted(const QString &path)
{
    return u'"' + QDir::toNativeSeparators(path) + u'"';
}

} // namespace

class TestProcess : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_program; // the argument dump helper, copied to a path with blanks
    QString m_dumpFile;

    // What the helper recorded: the working directory, then argv[0], argv[1], ...
    QStringList readDump() const
    {
        QFile f(m_dumpFile);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        // The helper ends each item with a NUL, so the split leaves one empty item at the end,
        // which is removed below.
        QStringList items = QString::fromUtf8(f.readAll()).split(QChar(0));
        if (!items.isEmpty() && items.last().isEmpty())
            items.removeLast();
        return items;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir(m_dir.path()).mkpath("dir with blank"));
        // The copy keeps the helper's file suffix, if it has one, so only the base name changes to
        // "arg dump".
        const QString suffix = QFileInfo(QStringLiteral(QZ_ARGDUMP)).suffix();
        m_program = m_dir.filePath("dir with blank/arg dump" + (suffix.isEmpty() ? QString() : "." + suffix));
        QVERIFY(QFile::copy(QStringLiteral(QZ_ARGDUMP), m_program));
        m_dumpFile = m_dir.filePath("dump.bin");
    }

    // Runs before every test function and every data row, so each test checks a dump written
    // during that test only.
    void init() { QFile::remove(m_dumpFile); }

    void split_data()
    {
        QTest::addColumn<QString>("commandLine");
        QTest::addColumn<QStringList>("expected");

        // The rows come from splitCases(), declared in commandlines.h, and not from a table in
        // this file.
        for (const SplitCase &c : splitCases())
            QTest::newRow(c.name) << c.commandLine << c.expected;
    }

    void split()
    {
        QFETCH(QString, commandLine);
        QFETCH(QStringList, expected);
        QCOMPARE(splitCommandLine(commandLine), expected);
    }

    void argumentsArriveIntactWithoutShell()
    {
        const EnvGuard out("QZ_ARGDUMP_OUT", QFile::encodeName(m_dumpFile));
        // shellBaitArguments() supplies arguments that a shell would act on, and
        // shellBaitExpected() lists what each must arrive as.
        const QString commandLine = quoted(m_program) + shellBaitArguments();
        const QStringList expectedArgs = shellBaitExpected();

        const auto result = RunAndWait(commandLine, m_dir.path());
        QVERIFY2(result.started, qPrintable(result.error));
        QCOMPARE(result.exitCode, 0);
        QVERIFY(result.error.isEmpty());

        const QStringList dump = readDump();
        // There are two more items than arguments, because the working directory and argv[0] come
        // first.
        QCOMPARE(dump.size(), expectedArgs.size() + 2);
        // Canonical paths are compared, so a symbolic link in the temporary path cannot make the
        // same folder look different.
        QCOMPARE(QFileInfo(dump[0]).canonicalFilePath(), QFileInfo(m_dir.path()).canonicalFilePath());
        QCOMPARE(dump.mid(2), expectedArgs);

        // Nothing was run, expanded or redirected by a shell.
        const QStringList left = QDir(m_dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot);
        // A redirection or a command run by a shell would have left another file in the folder;
        // only the dump may be there.
        QCOMPARE(left, QStringList {"dump.bin"});
    }

    void exitCodeIsPassedThrough_data()
    {
        QTest::addColumn<int>("code");
        QTest::newRow("0") << 0;
        QTest::newRow("1") << 1;
        QTest::newRow("42") << 42;
        QTest::newRow("255") << 255;
    }

    void exitCodeIsPassedThrough()
    {
        QFETCH(int, code);
        const EnvGuard out("QZ_ARGDUMP_OUT", QFile::encodeName(m_dumpFile));
        const EnvGuard exit("QZ_ARGDUMP_EXIT", QByteArray::number(code));
        const auto result = RunAndWait(quoted(m_program) + " x");
        QVERIFY2(result.started, qPrintable(result.error));
        QCOMPARE(result.exitCode, code);
        QVERIFY(result.error.isEmpty());
        QVERIFY(QFile::exists(m_dumpFile));
    }

    void crashIsReported()
    {
        const EnvGuard crash("QZ_ARGDUMP_CRASH", "1");
        const auto result = RunAndWait(quoted(m_program));
        // The helper did start, so started is true; the crash shows only in the error and the exit
        // code.
        QVERIFY(result.started);
#ifndef Q_OS_WIN
        QVERIFY2(result.error.contains("crashed"), qPrintable(result.error));
        QCOMPARE(result.exitCode, -1);
#else
        // On Windows only a non-zero exit code is required; no error text is checked.
        QCOMPARE_NE(result.exitCode, 0);
#endif
    }

    void cannotStart_data()
    {
        QTest::addColumn<QString>("commandLine");
        QTest::addColumn<QString>("workingDirectory");
        QTest::addColumn<QString>("named");

        const QString missing = m_dir.filePath("no such program");
        QTest::newRow("missing program")
            << quoted(missing) + " a b" << QString() << QDir::toNativeSeparators(missing);
        QTest::newRow("missing program on the path")
            << "qz-no-such-program-anywhere --help" << QString() << "qz-no-such-program-anywhere";
        // Blanks alone name no program, so the expected name is empty, and an empty string is
        // contained in any error text.
        QTest::newRow("empty command line") << "  " << QString() << QString();
        // The program exists here, so only the missing working directory stops the start, and the
        // error must still name the program.
        QTest::newRow("missing working directory")
            << quoted(m_program) << m_dir.filePath("no such folder") << QDir::toNativeSeparators(m_program);
    }

    void cannotStart()
    {
        QFETCH(QString, commandLine);
        QFETCH(QString, workingDirectory);
        QFETCH(QString, named);
        const auto result = RunAndWait(commandLine, workingDirectory);
        QVERIFY(!result.started);
        QVERIFY(!result.error.isEmpty());
        QVERIFY2(result.error.contains(named), qPrintable(result.error));
    }

#ifndef Q_OS_WIN
    // Command lines written for Windows name the program with backslashes.
    void windowsStyleProgramPath_data()
    {
        QTest::addColumn<QString>("relativeProgram"); // as written in the command line, below the temp folder
        QTest::addColumn<QString>("fileOnDisk"); // the file that must run, below the temp folder

        QTest::newRow("backslashes read as separators") << R"(dir with blank\arg dump)"
                                                        << "dir with blank/arg dump";
        QTest::newRow("existing name with a backslash kept") << R"(odd\name)"
                                                             << R"(odd\name)";
    }

    void windowsStyleProgramPath()
    {
        QFETCH(QString, relativeProgram);
        QFETCH(QString, fileOnDisk);
        const QString target = m_dir.filePath(fileOnDisk);
        // In the first row the target is the helper copy itself; the second row needs a copy whose
        // file name contains a real backslash.
        if (!QFile::exists(target))
            QVERIFY(QFile::copy(m_program, target));

        const EnvGuard out("QZ_ARGDUMP_OUT", QFile::encodeName(m_dumpFile));
        const auto result
            = RunAndWait(u'"' + m_dir.path() + u'/' + relativeProgram + QStringLiteral("\" \"a b\""));
        QVERIFY2(result.started, qPrintable(result.error));
        QCOMPARE(result.exitCode, 0);
        const QStringList dump = readDump();
        QCOMPARE(dump.size(), 3);
        // argv[0] must be the file that actually ran: the converted path in the first row, and the
        // name with its literal backslash in the second.
        QCOMPARE(dump[1], target);
        QCOMPARE(dump[2], "a b");
    }
#endif
};

QTEST_GUILESS_MAIN(TestProcess)
#include "tst_process.moc"
