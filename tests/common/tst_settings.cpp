#include "ScriptedUserServices.h"
#include "Settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace platform;

class tst_Settings : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    ScriptedUserServices *m_ui = nullptr;
    ProgramValues m_program;

private slots:
    void init()
    {
        m_ui = new ScriptedUserServices;
        m_program = ProgramValues();
        m_program.DataPath = m_dir.path() + QLatin1Char('/');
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
        QCOMPARE(ReadIni(m_program, "Main", "PrintFormat", "1", m_program.IniPath), QStringLiteral("1"));
        QCOMPARE(ReadIni(m_program, "Main", "ExportFile", QString(), m_program.IniPath), QString());
    }

    void writtenValuesReadBack()
    {
        QCOMPARE(WriteIni(m_program, "Main", "ExportDelim", "2", m_program.IniPath), 1);
        QCOMPARE(WriteIni(m_program, "Main", "ExportFile", "C:\\My Files\\out.txt", m_program.IniPath), 1);
        QCOMPARE(ReadIni(m_program, "main", "exportdelim", "0", m_program.IniPath), QStringLiteral("2"));
        QCOMPARE(ReadIni(m_program, "Main", "ExportFile", "", m_program.IniPath),
                 QStringLiteral("C:\\My Files\\out.txt"));
        QCOMPARE(ReadIni(m_program, "Form", "ExportFile", "none", m_program.IniPath), QStringLiteral("none"));
    }

    void longValueComesBackAsItsFirst254Characters()
    {
        QString value;
        for (int i = 0; i < 300; ++i)
            value += QChar(u'a' + i % 26);
        QCOMPARE(WriteIni(m_program, "Main", "PrintFields", value, m_program.IniPath), 1);
        QCOMPARE(ReadIni(m_program, "Main", "PrintFields", "", m_program.IniPath), value.left(254));
    }

    void failedWriteIsReported()
    {
        m_ui->expectMessage(QStringLiteral("An error occurred while writing to the ini file."),
                            QStringLiteral("Quandrivol Zuza"), MsgButtons::OK, MsgIcon::None);
        const QString nowhere = m_dir.path() + QStringLiteral("/missing/quandrivolplus.ini");
        QCOMPARE(WriteIni(m_program, "Main", "ExportDelim", "2", nowhere), 0);
        QVERIFY(!QFile::exists(nowhere));
    }

    void supportAddressesFromTheSettingsFile()
    {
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

QTEST_GUILESS_MAIN(tst_Settings)
#include "tst_settings.moc"
