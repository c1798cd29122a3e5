/*
 * Tests ReadIni, WriteIni, ReadBackupPath and LoadSupportSettings on a settings file in a
 * temporary folder named by the program values. Reads fall back to the given default when the
 * file, section or key is absent. Failures are reported through the scripted user services, which
 * each test primes with the exact text, title, buttons and icon. The broken-file rows check that
 * the person is told once, that reads still return defaults and that writes are refused. The
 * backup folder rows check what reaches errorlog.txt in the data path.
 */
#include "ScriptedUserServices.h"
#include "Settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace platform;

class tst_Settings : public QObject
{
    Q_OBJECT
private:
    // Shared by all tests; init deletes the settings file so each test starts without one.
    QTemporaryDir m_dir;
    ScriptedUserServices *m_ui = nullptr;
    ProgramValues m_program;

private slots:
    void init()
    {
        m_ui = new ScriptedUserServices;
        m_program = ProgramValues();
        m_program.DataPath = m_dir.path() + QLatin1Char('/');
        // The settings file sits in DataPath, which is also where errorlog.txt is written.
        m_program.IniPath = m_program.DataPath + QStringLiteral("quandrivolplus.ini");
        m_program.ui = m_ui;
        QFile::remove(m_program.IniPath);
    }
    void cleanup()
    {
        QString why;
        QVERIFY2(m_ui->allConsumed(&why), qPrintable(why));
        delete m_ui;
    }

    void missingFileGivesTheDefault()
    {
        // With no file, the default is returned as passed, a null default included.
        QCOMPARE(ReadIni(m_program, "Main", "PrintFormat", "1", m_program.IniPath), QStringLiteral("1"));
        QCOMPARE(ReadIni(m_program, "Main", "ExportFile", QString(), m_program.IniPath), QString());
    }

    void writtenValuesReadBack()
    {
        QCOMPARE(WriteIni(m_program, "Main", "ExportDelim", "2", m_program.IniPath), 1);
        QCOMPARE(WriteIni(m_program, "Main", "ExportFile", "C:\\My Files\\out.txt", m_program.IniPath), 1);
        // Section and key names match regardless of case: "main" and "exportdelim" find "Main" and
        // "ExportDelim".
        QCOMPARE(ReadIni(m_program, "main", "exportdelim", "0", m_program.IniPath), QStringLiteral("2"));
        // A value with spaces and backslashes comes back unchanged.
        QCOMPARE(ReadIni(m_program, "Main", "ExportFile", "", m_program.IniPath),
                 QStringLiteral("C:\\My Files\\out.txt"));
        // The same key under another section is not found, so the default is returned.
        QCOMPARE(ReadIni(m_program, "Form", "ExportFile", "none", m_program.IniPath), QStringLiteral("none"));
    }

    // 300 characters cycling a to z. The write reports success, but only the first 254 come back
    // on reading.
    void longValueComesBackAsItsFirst254Characters()
    {
        QString value;
        for (int i = 0; i < 300; ++i)
            value += QChar(u'a' + i % 26);
        QCOMPARE(WriteIni(m_program, "Main", "PrintFields", value, m_program.IniPath), 1);
        QCOMPARE(ReadIni(m_program, "Main", "PrintFields", "", m_program.IniPath), value.left(254));
    }

    // A failed write is told with the file and the reason; of several values written together, the first
    // failure is told once and the rest are not tried.
    void failedWriteIsReported()
    {
        const QString nowhere = m_dir.path() + QStringLiteral("/missing/quandrivolplus.ini");
        m_ui->expectMessage(QStringLiteral("An error occurred while writing to the ini file.\r\n\r\n")
                                + nowhere + QStringLiteral(": No such file or directory."),
                            QStringLiteral("Quandrivol Zuza"), MsgButtons::OK, MsgIcon::None);
        // The list form writes several key and value pairs in one call. It returns 0, the single
        // expected message is shown, and no file is created.
        QCOMPARE(WriteIni(m_program, "Main",
                          {{"ExportFile", "a.txt"}, {"ExportDelim", "2"}, {"ExportRange", "1"}}, nowhere),
                 0);
        QVERIFY(!QFile::exists(nowhere));
    }

    // A settings file that is a pipe (which would stop the program) or far longer than a file the program
    // reads is not read: every setting reads as its default, the person is told once with the file and the
    // reason, and a write is refused with the same reason.
    void settingsFileThatCannotBeOneIsNotRead_data()
    {
        QTest::addColumn<bool>("pipe");
        QTest::addColumn<QString>("reason");
        QTest::newRow("pipe") << true << "the file is not a regular file (a folder, a pipe or a device)";
        QTest::newRow("too long")
            << false
            << "the file is 101 bytes long, more than the largest file the program reads "
               "(100 bytes)";
    }
    void settingsFileThatCannotBeOneIsNotRead()
    {
        QFETCH(bool, pipe);
        QFETCH(QString, reason);
        // LargestFile caps the file size the program reads; at 100, a 101-byte file is too long.
        m_program.LargestFile = 100;
        if (pipe) {
            // Creates a named pipe at the settings path with owner-only permissions; mkfifo
            // returns 0 when it was made.
            QCOMPARE(::mkfifo(QFile::encodeName(m_program.IniPath).constData(), 0600), 0);
        } else {
            QFile file(m_program.IniPath);
            QVERIFY(file.open(QIODevice::WriteOnly));
            const QByteArray settings = "[Main]\r\nPrintFormat=0\r\n";
            // Pads a valid section with ';' to exactly 101 bytes, one past the limit.
            QVERIFY(file.write(settings + QByteArray(101 - settings.size(), ';')) == 101);
        }
        // The read failure has its own wording, the title "Error" and an exclamation icon, unlike
        // the write message below.
        m_ui->expectMessage(QStringLiteral("An error occurred while reading the INI file.\r\n\r\n")
                                + m_program.IniPath + QStringLiteral(": ") + reason + QLatin1Char('.'),
                            QStringLiteral("Error"), MsgButtons::OK, MsgIcon::Exclamation);
        // Two reads but only one message expected: the second read still returns its own default.
        QCOMPARE(ReadIni(m_program, "Main", "PrintFormat", "1", m_program.IniPath), QStringLiteral("1"));
        QCOMPARE(ReadIni(m_program, "Main", "PrintRange", "0", m_program.IniPath), QStringLiteral("0"));
        // The refused read is also recorded in errorlog.txt.
        QVERIFY(QFile::exists(m_program.DataPath + QStringLiteral("errorlog.txt")));
        m_ui->expectMessage(QStringLiteral("An error occurred while writing to the ini file.\r\n\r\n")
                                + m_program.IniPath + QStringLiteral(": ") + reason + QLatin1Char('.'),
                            QStringLiteral("Quandrivol Zuza"), MsgButtons::OK, MsgIcon::None);
        // The write is refused with the same reason and returns 0.
        QCOMPARE(WriteIni(m_program, "Main", "PrintFormat", "1", m_program.IniPath), 0);
        // Removes the pipe or long file so it does not outlive this row in the shared folder.
        QFile::remove(m_program.IniPath);
    }

    // A stored backup folder that is not an absolute path of this system would put the backups wherever the
    // program runs (or "/" for an empty one): it is logged and the default folder used.
    void backupFolderMustBeAbsolute_data()
    {
        QTest::addColumn<QString>("stored"); // null: no setting
        QTest::addColumn<bool>("kept");
        QTest::newRow("no setting") << QString() << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("relative") << "Backup" << false;
        QTest::newRow("escaping") << "../escape/" << false;
#ifndef Q_OS_WIN
        // Off Windows, a drive-letter path is not absolute, so it is rejected.
        QTest::newRow("another system's folder") << "C:\\Users\\x\\Backup\\" << false;
        QTest::newRow("absolute") << "/srv/backups/quandrivol/" << true;
#else
        QTest::newRow("absolute") << "D:\\Backups\\" << true;
#endif
    }
    void backupFolderMustBeAbsolute()
    {
        QFETCH(QString, stored);
        QFETCH(bool, kept);
        // The null row writes nothing, while the "empty" row stores an empty value.
        if (!stored.isNull())
            QCOMPARE(WriteIni(m_program, "Main", "BackupPath", stored, m_program.IniPath), 1);
        const QString fallback = m_program.DataPath + QStringLiteral("Backup/");
        // A kept folder is returned exactly as stored; otherwise the fallback is returned.
        QCOMPARE(ReadBackupPath(m_program, fallback), kept ? stored : fallback);
        QFile log(m_program.DataPath + QStringLiteral("errorlog.txt"));
        // Looks for the exact log sentence quoting the stored value. The log may not exist at all
        // when nothing was logged.
        const bool logged = log.open(QIODevice::ReadOnly)
            && log.readAll().contains(("\"BackupPath=" + stored + "\" in " + m_program.IniPath
                                       + " is not an absolute path; the default backup folder " + fallback
                                       + " is used.")
                                          .toUtf8());
        // A line is logged only when a stored value was rejected: no setting and an accepted
        // folder both leave no line.
        QCOMPARE(logged, !kept && !stored.isNull());
        log.close();
        // The log is deleted so the next row sees only its own line.
        log.remove();
    }

    void supportAddressesFromTheSettingsFile()
    {
        // Without a settings file, the default support addresses are filled in. After both keys
        // are written, a second call picks up the new values.
        LoadSupportSettings(m_program);
        QCOMPARE(m_program.SupportWebSite, QStringLiteral("www.orlenquist.example"));
        QCOMPARE(m_program.SupportEmail, QStringLiteral("support@orlenquist.example"));
        QCOMPARE(WriteIni(m_program, "Main", "SupportWebSite", "help.example.org", m_program.IniPath), 1);
        QCOMPARE(WriteIni(m_program, "Main", "SupportEmail", "help@example.org", m_program.IniPath), 1);
        LoadSupportSettings(m_program);
        QCOMPARE(m_program.SupportWebSite, QStringLiteral("help.example.org"));
        QCOMPARE(m_program.SupportEmail, QStringLiteral("help@example.org"));
    }
};

// No window system is needed; messages go through the scripted services.
QTEST_GUILESS_MAIN(tst_Settings)
#include "tst_settings.moc"
