/*
 * Tests ShowError, AppError::current and WriteSetupLog against a ScriptedUserServices. Each
 * expected message box is queued on it before the call, and cleanup checks that every queued
 * message was shown. The data path points at a temporary folder, so ShowError's entry in
 * errorlog.txt and WriteSetupLog's lines in setuplog.txt can be read back with logOf and compared
 * exactly. The expected message is an "An error occurred while <action>." head, the code line, an
 * optional detail and the support paragraph. The log entry repeats the head but leaves out the
 * detail and support text.
 */
#include "ErrorReport.h"
#include "ScriptedUserServices.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace platform;

namespace {

// Reads a whole log file from the temporary folder as Latin-1. A file that cannot be opened gives
// a null string, so a comparison with an expected entry fails instead of crashing.
QString logOf(const QTemporaryDir &dir, const QString &name)
{
    QFile f(dir.filePath(name));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

// Support paragraph expected after each message when the program values set no support addresses
// of their own. It begins with two CRLFs so it joins directly onto the code or detail line.
const QString kSupport = QStringLiteral("\r\n\r\nIf you continue to get this error,\r\n"
                                        "check www.orlenquist.example for support on this product.\r\n\r\n"
                                        "If a solution cannot be found online,\r\n"
                                        "then e-mail tech support at support@orlenquist.example.");

} // namespace

class tst_ErrorReport : public QObject
{
    Q_OBJECT
private:
    // One temporary folder is shared by all tests of this class, so init deletes both log files to
    // start each test with empty logs.
    QTemporaryDir m_dir;
    ScriptedUserServices *m_ui = nullptr;
    ProgramValues m_program;

private slots:
    // Runs before every test function and every data row, building fresh program values. DataPath
    // ends in a slash because the log file names are appended to it directly.
    void init()
    {
        m_ui = new ScriptedUserServices;
        m_program = ProgramValues();
        m_program.DataPath = m_dir.path() + QLatin1Char('/');
        m_program.AppPath = QStringLiteral("/opt/quandrivol/");
        m_program.InstallType = QStringLiteral("Win");
        m_program.ui = m_ui;
        // Removing the logs here keeps entries appended by one row out of the next row's
        // comparison.
        QFile::remove(m_dir.filePath("errorlog.txt"));
        QFile::remove(m_dir.filePath("setuplog.txt"));
    }
    void cleanup()
    {
        QString why;
        // Fails the test if a message queued with expectMessage was never shown, with the
        // explanation in why.
        QVERIFY2(m_ui->allConsumed(&why), qPrintable(why));
        delete m_ui;
    }

    void messageAndLogEntry_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("codeLine");
        // codeLine is the exact code line expected: a positive code gets a space where a sign
        // would go, so 53 gives two spaces after "=" and -2147467259 gives one.
        QTest::newRow("53 without detail")
            << 53 << "File not found" << QString() << "ErrorCode =  53 (File not found)";
        QTest::newRow("53 with detail") << 53 << "File not found"
                                        << "Could not open C:\\Data\\QuandrivolDB.cdb"
                                        << "ErrorCode =  53 (File not found)";
        QTest::newRow("negative code") << -2147467259 << "Unspecified error" << QString()
                                       << "ErrorCode = -2147467259 (Unspecified error)";
        // Zero still gets the leading space, and an empty description still gives empty brackets.
        QTest::newRow("zero") << 0 << "" << QString() << "ErrorCode =  0 ()";
    }
    void messageAndLogEntry()
    {
        QFETCH(int, code);
        QFETCH(QString, description);
        QFETCH(QString, detail);
        QFETCH(QString, codeLine);
        const QString head
            = QStringLiteral("An error occurred while loading data source 1.\r\n\r\n") + codeLine;
        // A detail, when given, sits between the code line and the support paragraph, with a blank
        // line before it.
        const QString message
            = head + (detail.isEmpty() ? QString() : QStringLiteral("\r\n\r\n") + detail) + kSupport;
        m_ui->expectMessage(message, QStringLiteral("Error"), MsgButtons::OK, MsgIcon::None);

        // The log stamp has minute precision, so the times taken before and after the call bracket
        // it; if the minute turns during the call, the stamp matches one of the two.
        const QDateTime before = QDateTime::currentDateTime();
        ShowError(m_program, QStringLiteral("loading data source 1"), AppError(code, description), detail);
        const QDateTime after = QDateTime::currentDateTime();

        const QLocale english(QLocale::English);
        // Expected stamp: English month abbreviation, day and year, two spaces, then 24-hour time,
        // whatever the system locale.
        const auto stamp = [&](const QDateTime &t) {
            return english.toString(t, QStringLiteral("MMM-dd-yyyy")) + QStringLiteral("  ")
                + english.toString(t, QStringLiteral("HH:mm"));
        };
        // Expected entry: a program header with DataPath as given and AppPath without its trailing
        // slash, the stamp, the message head without detail or support text, then a line of 35
        // dashes.
        const auto entry = [&](const QString &date) {
            return QStringLiteral("Application: Quandrivol Zuza\r\nVersion: 5.0.1\r\nPlatform: Win\r\n")
                + QStringLiteral("Data Path: ") + m_program.DataPath + QStringLiteral("\r\n")
                + QStringLiteral("Program Path: /opt/quandrivol\r\n\r\n") + QStringLiteral("Error Date: ")
                + date + QStringLiteral("\r\nError Information:\r\n") + head + QStringLiteral("\r\n")
                + QString(35, u'-') + QStringLiteral("\r\n");
        };
        const QString log = logOf(m_dir, "errorlog.txt");
        // On failure the actual log, passed through visibleLineEnds, is printed.
        QVERIFY2(log == entry(stamp(before)) || log == entry(stamp(after)), qPrintable(visibleLineEnds(log)));
        // The support paragraph belongs only in the message box and must not reach the log.
        QVERIFY(!log.contains(QStringLiteral("support")));
    }

    // Two reports in one test: the second entry must be appended after the first, not replace it.
    void entriesAreAppended()
    {
        m_ui->expectMessage(QStringLiteral("An error occurred while printing.\r\n\r\nErrorCode =  5 (first)")
                                + kSupport,
                            "Error", MsgButtons::OK, MsgIcon::None);
        // The action text is used as given, with its argument already substituted, and a period
        // follows it.
        m_ui->expectMessage(QStringLiteral("An error occurred while ")
                                + QStringLiteral("building amortization table (err_status = %1)").arg(7)
                                + QStringLiteral(".\r\n\r\nErrorCode =  6 (second)") + kSupport,
                            "Error", MsgButtons::OK, MsgIcon::None);
        ShowError(m_program, QStringLiteral("printing"), AppError(5, "first"));
        ShowError(m_program, QStringLiteral("building amortization table (err_status = %1)").arg(7),
                  AppError(6, "second"));
        const QString log = logOf(m_dir, "errorlog.txt");
        // Each entry starts with its own header line, so two headers mean two entries.
        QCOMPARE(log.count(QStringLiteral("Application: Quandrivol Zuza")), 2);
        // Order check: the first entry's description comes before the second entry's head.
        QVERIFY(log.indexOf("(first)") < log.indexOf("building amortization table (err_status = 7).\r\n"));
    }

    // Support addresses set in the program values replace the default ones in the message text.
    void supportAddressesAreSettings()
    {
        m_program.SupportWebSite = QStringLiteral("help.example.org");
        m_program.SupportEmail = QStringLiteral("help@example.org");
        m_ui->expectMessage(
            QStringLiteral("An error occurred while printing.\r\n\r\nErrorCode =  5 (x)\r\n\r\n"
                           "If you continue to get this error,\r\n"
                           "check help.example.org for support on this product.\r\n\r\n"
                           "If a solution cannot be found online,\r\n"
                           "then e-mail tech support at help@example.org."),
            "Error", MsgButtons::OK, MsgIcon::None);
        ShowError(m_program, QStringLiteral("printing"), AppError(5, "x"));
    }

    // AppError::current is called inside catch and maps the exception in flight: std::bad_alloc
    // gives number 7, and an AppError gives back its own number and description.
    void currentErrorOfStandardExceptions()
    {
        try {
            throw std::bad_alloc();
        } catch (...) {
            QCOMPARE(AppError::current().number(), 7);
        }
        try {
            throw AppError(53, "File not found");
        } catch (...) {
            const AppError e = AppError::current();
            QCOMPARE(e.number(), 53);
            QCOMPARE(e.description(), QStringLiteral("File not found"));
        }
    }

    // Each call appends its text plus a CRLF, and CRLFs inside the text are kept as they are.
    void setupLogAppendsLines()
    {
        WriteSetupLog(m_program, QStringLiteral("Data path was blank\r\nVersion = 5.0.1"));
        WriteSetupLog(m_program, QStringLiteral("InstallType = Win"));
        QCOMPARE(logOf(m_dir, "setuplog.txt"),
                 QStringLiteral("Data path was blank\r\nVersion = 5.0.1\r\nInstallType = Win\r\n"));
    }

    // DataPath names a folder that does not exist, so writing the log fails. The message must
    // still be shown, and the warning about the log is declared with ignoreMessage so it does not
    // fail the test.
    void logThatCannotBeWrittenDoesNotStopTheReport()
    {
        m_program.DataPath = m_dir.path() + QStringLiteral("/missing/");
        m_ui->expectMessage(QStringLiteral("An error occurred while printing.\r\n\r\nErrorCode =  5 (x)")
                                + kSupport,
                            "Error", MsgButtons::OK, MsgIcon::None);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("errorlog.txt not written"));
        ShowError(m_program, QStringLiteral("printing"), AppError(5, "x"));
    }
};

// No window system is needed, because messages go through the scripted services.
QTEST_GUILESS_MAIN(tst_ErrorReport)
#include "tst_errorreport.moc"
