#pragma once

#include "MainCommands.h"
#include "ProgramValues.h"
#include "ScriptedUserServices.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The person of the maintenance tests: scripted, except that error reports (whose last words come from the
// system) are collected in errors instead of being compared with the script.
class Person : public ScriptedUserServices
{
public:
    QStringList errors;

    platform::MsgAnswer messageBox(const QString &text, const QString &title, platform::MsgButtons buttons,
                                   platform::MsgIcon icon,
                                   platform::MsgDefault defaultButton = platform::MsgDefault::First) override
    {
        if (title == QLatin1String("Error")) {
            errors << text;
            return platform::MsgAnswer::OK;
        }
        return ScriptedUserServices::messageBox(text, title, buttons, icon, defaultButton);
    }
};

// The main window as the maintenance commands see it: it counts what they ask of it.
class FakeMain : public MainCommands
{
public:
    bool saves = true; // what Save All answers
    int saveCalls = 0;
    int closeCalls = 0;
    int endCalls = 0;
    bool saveAll() override
    {
        ++saveCalls;
        return saves;
    }
    void closeMain() override { ++closeCalls; }
    void endWithoutSaving() override { ++endCalls; }
};

// A program folder and a data folder (its name given) in a temporary folder, with the program values
// pointing at them.
struct MaintenanceRig
{
    QTemporaryDir dir;
    Person ui;
    FakeMain main;
    ProgramValues program;

    explicit MaintenanceRig(const QString &dataFolder = QStringLiteral("data"),
                            const QString &appFolder = QStringLiteral("app"))
    {
        program.DataPath = dir.path() + QLatin1Char('/') + dataFolder + QLatin1Char('/');
        program.AppPath = dir.path() + QLatin1Char('/') + appFolder + QLatin1Char('/');
        program.IniPath = program.DataPath + QStringLiteral("quandrivolplus.ini");
        program.BackupPath = program.DataPath + QStringLiteral("Backup/");
        program.InstallType = QStringLiteral("WM");
        program.ui = &ui;
        QDir().mkpath(program.DataPath);
        QDir().mkpath(program.AppPath);
    }

    static void write(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
        QCOMPARE(f.write(bytes), bytes.size());
    }

    static QByteArray read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    // Every message scripted was shown, and nothing was reported as an error.
    void verifyDone()
    {
        QString why;
        QVERIFY2(ui.allConsumed(&why), qPrintable(why));
        QVERIFY2(ui.errors.isEmpty(), qPrintable(ui.errors.join(QLatin1Char('\n'))));
        QCOMPARE(ui.busyDepth, 0);
    }
};

// A small data file as the program writes it: a header with its counts and one whole record line of each
// kind of file (a loan: 23 quoted values; a preference: four quoted values and three numbers).
inline QByteArray loanFile(const QByteArray &name)
{
    QByteArray line = "0x00000011,0x0004,\"" + name.toLower() + "\",\"" + name + '"';
    for (int i = 0; i < 21; ++i)
        line += ",\"\"";
    return "#CDBID: ZELK\r\n#FLDCNT: 23\r\n#RECCNT: 1\r\n#SYNCMODE: REPLACE\r\n" + line + "\r\n";
}
inline QByteArray prefsFile(const QByteArray &value)
{
    return "#CDBID: ZELK\r\n#FLDCNT: 7\r\n#RECCNT: 1\r\n#SYNCMODE: REPLACE\r\n0x00000021,0x0002,\"units\",\""
        + value + "\",\"\",\"\",,,\r\n";
}
