// The About box's information: the operating system's name and the information text.
#include "AboutInfo.h"
#include "ConfigRegistry.h"
#include "FileRegistry.h"
#include "ProgramValues.h"
#include "RegistryValues.h"
#include "frmAbout.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <QTemporaryDir>
#include <QTest>

// Covers mapping system versions to names, building the information text from the registry and
// program values, and the About box that shows it.
class tst_AboutInfo : public QObject
{
    Q_OBJECT
private slots:
    // The columns are plain ints, so each row can give a family, a version and a build; osNames
    // turns the family back into the enum.
    void osNames_data()
    {
        QTest::addColumn<int>("family");
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<int>("build");
        QTest::addColumn<QString>("name");
        const int nine = OsVersion::Windows9x;
        const int nt = OsVersion::WindowsNT;
        QTest::newRow("95") << nine << 4 << 0 << 950 << "Windows 95";
        QTest::newRow("98") << nine << 4 << 10 << 1998 << "Windows 98";
        QTest::newRow("Me") << nine << 4 << 90 << 3000 << "Windows Millennium";
        // Version 4.3 in the 9x family matches no named release and reads "Unknown 1".
        QTest::newRow("9x other") << nine << 4 << 3 << 0 << "Unknown 1";
        QTest::newRow("NT 3.51") << nt << 3 << 51 << 0 << "Windows NT 3.51";
        QTest::newRow("NT 4") << nt << 4 << 0 << 1381 << "Windows NT 4.0";
        QTest::newRow("2000") << nt << 5 << 0 << 2195 << "Windows 2000";
        QTest::newRow("XP") << nt << 5 << 1 << 2600 << "Windows XP";
        QTest::newRow("Vista") << nt << 6 << 0 << 6002 << "Windows Vista";
        QTest::newRow("7") << nt << 6 << 1 << 7601 << "Windows 7";
        QTest::newRow("8") << nt << 6 << 2 << 9200 << "Windows 8";
        QTest::newRow("8.1") << nt << 6 << 3 << 9600 << "Windows 8.1";
        // Windows 10 and 11 share version 10.0; only the build number (19045 here, 22000 below)
        // tells them apart.
        QTest::newRow("10") << nt << 10 << 0 << 19045 << "Windows 10";
        QTest::newRow("11") << nt << 10 << 0 << 22000 << "Windows 11";
        // A major version above 10 in the NT family reads "Unknown 2", which is a different text
        // from the 9x fallback.
        QTest::newRow("NT other") << nt << 11 << 0 << 0 << "Unknown 2";
    }
    void osNames()
    {
        QFETCH(int, family);
        QFETCH(int, major);
        QFETCH(int, minor);
        QFETCH(int, build);
        QFETCH(QString, name);
        // The last field is empty because Windows rows take the name from the version numbers
        // alone.
        QCOMPARE(OsName(OsVersion {OsVersion::Family(family), major, minor, build, QString()}), name);
    }

    // Off Windows the system's own name; a system without one "Failed".
    void otherSystems()
    {
        // In the Other family, the system's own name string is returned unchanged.
        QCOMPARE(OsName(OsVersion {OsVersion::Other, 0, 0, 0, "Debian GNU/Linux 12 (bookworm)"}),
                 QStringLiteral("Debian GNU/Linux 12 (bookworm)"));
        // A default OsVersion has no name to return, and the result is "Failed".
        QCOMPARE(OsName(OsVersion {}), QStringLiteral("Failed"));
#ifndef Q_OS_WIN
        // Only off Windows, where GetOSName is expected to give exactly the system's pretty
        // product name.
        QCOMPARE(GetOSName(), QSysInfo::prettyProductName());
#endif
    }

    // Every line; "na" where the key is missing (HKLM), nothing where only the value is (HKCU); an unknown
    // install type.
    void informationText()
    {
        QTemporaryDir dir;
        // A file-backed registry in a temporary folder, so the lines read from it depend only on
        // what this test writes.
        platform::FileRegistry registry(dir.filePath("registry"));
        ProgramValues program;
        program.registry = &registry;
        program.DataPath = "/home/ann/Documents/Quandrivol/";
        program.AppPath = "/opt/quandrivol/";
        program.InstallType = "XX";
        // Only the current-user key exists. The local-machine lines therefore read "na", the
        // absent current-user install_date reads empty, and install_type reads "WM".
        CreateRegistryKey(program, platform::RegRoot::CurrentUser, ProductRegistryKey);
        QVERIFY(WriteRegistryValue(program, platform::RegRoot::CurrentUser, ProductRegistryKey,
                                   "install_type", "WM"));
        // InstallType "XX" is no known type, so the Platform line says "Unknown". The registry
        // install_type does not decide the Platform line.
        QCOMPARE(AboutInfoText(program, "Windows 11"),
                 QStringLiteral("Application: Quandrivol Zuza\r\nVersion: 5.0.1\r\nPlatform: Unknown\r\n"
                                "OS: Windows 11\r\n\r\nData Path: /home/ann/Documents/Quandrivol/\r\n"
                                "Program Path: /opt/quandrivol/\r\n\r\nHKLM\\app_path: na\r\n"
                                "HKLM\\install_date: na\r\nHKLM\\install_type: na\r\nHKCU\\install_date: \r\n"
                                "HKCU\\install_type: WM\r\n\r\n"));
        program.InstallType = "Palm";
        // Changing only InstallType changes the Platform line.
        QVERIFY(AboutInfoText(program, "x").contains("\r\nPlatform: Windows PC and Palm OS\r\n"));
    }

    // The About box: its caption and labels, the logo shipped in the program folder, the information
    // text line by line; OK closes it.
    void aboutBox()
    {
        QTemporaryDir dir;
        platform::FileRegistry registry(dir.filePath("registry"));
        ProgramValues program;
        program.registry = &registry;
        program.DataPath = dir.filePath("data/");
        // The logo is loaded from the program folder, so this test needs QZ_PROGRAM_DIR to name a
        // folder that holds it.
        program.AppPath = qEnvironmentVariable("QZ_PROGRAM_DIR") + QLatin1Char('/');
        program.InstallType = "Win";
        frmAbout about(program);
        QCOMPARE(about.windowTitle(), QStringLiteral("About Quandrivol Zuza"));
        QCOMPARE(about.findChild<QLabel *>("lblTitle")->text(), QStringLiteral("Quandrivol Zuza"));
        QCOMPARE(about.findChild<QLabel *>("Label1")->text(),
                 QStringLiteral("For technical support, please go to:"));
        QCOMPARE(about.findChild<QLabel *>("Label3")->text(), program.SupportWebSite);
        QVERIFY(!about.findChild<QLabel *>("Image1")->pixmap().isNull());
        // The text box shows LF line ends, so the CRLF information text is converted before the
        // comparison.
        QCOMPARE(about.findChild<QPlainTextEdit *>("txtInfo")->toPlainText(),
                 AboutInfoText(program, GetOSName()).replace("\r\n", "\n"));
        about.show();
        // OK must hide the dialog; the box is shown first so that hiding it can be observed.
        about.findChild<QPushButton *>("cmdOK")->click();
        QVERIFY(!about.isVisible());
    }
};

// QTEST_MAIN, because aboutBox builds widgets and needs a GUI application.
QTEST_MAIN(tst_AboutInfo)
#include "tst_aboutinfo.moc"
