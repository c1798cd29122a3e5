/*
 * Sets up a temporary program folder, data folder, documents folder, drive roots and file-backed
 * registry for the installation-step tests, and wires them into the ProgramValues and
 * SetupEnvironment that those steps read. The tools the steps start are shell scripts written by
 * writeTool and read back through toolRun, and environment variables control how they behave. The
 * other helpers rebuild the exact text a step should write or show: setup log blocks, questions,
 * instructions and error messages. Each test builds the fixture, scripts ui, runs a step, compares
 * files and records, and ends with finish.
 */
#pragma once

#include "AppError.h"
#include "ConfigRegistry.h"
#include "FileRegistry.h"
#include "HandheldInstall.h"
#include "RegistryValues.h"
#include "ScriptedUserServices.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// A program folder, a data folder, the roots searched for the Palm installer's log, a documents folder and
// a registry, all temporary, for the installation steps. The data folder's name holds blanks, punctuation
// and characters 128-255, so every command line must carry it whole.
class SetupFixture
{
public:
    // Steps run in the order each later step needs: folders are made before the registry file and
    // tool records go inside the temporary folder, and ui and registry are attached to program
    // before any step reads them.
    SetupFixture()
    {
        const QString root = dir.path() + QLatin1Char('/');
        program.AppPath = root + QStringLiteral("app/");
        // Blanks, commas, '#', '&', parentheses, quotes, '!', '%', '$' and characters above 127
        // all appear here, so a command line that splits or re-quotes the path gives a tool a
        // different argument than the one the test compares.
        dataPath = root + QStringLiteral("D\u00e4t\u00e4 f\u00f6lder, #1 & (x) ;'!%$ \u00bd\u00ff/");
        documents = root + QStringLiteral("documents/");
        env.documentsFolder = documents;
        env.programFilesFolder = root + QStringLiteral("programs/");
        env.systemDriveRoot = root + QStringLiteral("system root/");
        env.programDriveRoot = root + QStringLiteral("program root/");
        // Each switch of the watch is appended to watch, so a test can check the exact order of
        // off and on calls.
        env.hotsyncWatch = [this](bool on) { watch << on; };
        for (const QString &folder : {program.AppPath, dataPath, documents, env.programFilesFolder,
                                      env.systemDriveRoot, env.programDriveRoot})
            QDir().mkpath(folder);
        // The registry lives in a single file inside the temporary folder, so nothing a test
        // writes reaches the real system registry or outlives the test.
        registry = std::make_unique<platform::FileRegistry>(root + QStringLiteral("registry"));
        program.ui = &ui;
        program.registry = registry.get();
        program.DataPath = dataPath;
        toolRecords = root + QStringLiteral("records/");
        QDir().mkpath(toolRecords);
        // The scripts find their record folder through this variable; encodeName gives the bytes
        // the file system expects for the path.
        qputenv("QZ_TOOL_RECORDS", QFile::encodeName(toolRecords));
        // Cleared so that a crash, log or exit code set by an earlier test in the same process
        // does not carry into this one.
        qunsetenv("QZ_TOOL_LOG");
        qunsetenv("QZ_TOOL_CRASH");
        qunsetenv("QZ_TOOL_EXIT");
        // The tools change the current folder; each test starts from the program folder.
        QDir::setCurrent(program.AppPath);
    }
    // The destructor body runs before the members are destroyed, so the process has left the
    // program folder before dir removes it.
    ~SetupFixture() { QDir::setCurrent(QDir::tempPath()); }

    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        // Parent folders are made first, so a path several levels below an existing folder can be
        // written in one call.
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
        f.write(bytes);
    }
    static QByteArray readFile(const QString &path)
    {
        QFile f(path);
        // A missing file reads as empty, so toolRun gets an empty list for a tool that never ran.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static bool exists(const QString &path) { return QFileInfo::exists(path); }

    // A stand-in tool: records the program path it was started as, its working folder and its arguments
    // (NUL-separated) in QZ_TOOL_RECORDS/<name>; copies QZ_TOOL_LOG into its own folder as the Palm
    // installer's log; crashes when QZ_TOOL_CRASH is set, ends with the exit code QZ_TOOL_EXIT (0 when
    // unset).
    void writeTool(const QString &name)
    {
        // The tool is written into the program folder, where the steps look for the files they
        // start.
        const QString path = program.AppPath + name;
        // The crash check comes before the record line, so a crashed tool leaves no record. The
        // record is every item followed by NUL, which keeps arguments with blanks or quotes apart.
        writeFile(path,
                  "#!/bin/sh\n"
                  "[ -n \"$QZ_TOOL_CRASH\" ] && kill -SEGV $$\n"
                  "printf '%s\\0' \"$0\" \"$PWD\" \"$@\" > \"$QZ_TOOL_RECORDS/$(basename \"$0\")\"\n"
                  "[ -n \"$QZ_TOOL_LOG\" ] && cp \"$QZ_TOOL_LOG\" \"$(dirname \"$0\")/ZELKcopy.log\"\n"
                  "exit \"${QZ_TOOL_EXIT:-0}\"\n");
        // Without the execute bits the shell script could not be started as a program.
        QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner | QFile::ExeUser);
    }
    // What a stand-in tool recorded: its program path, its working folder, then its arguments; empty when it
    // did not run.
    QStringList toolRun(const QString &name) const
    {
        QStringList items;
        const QByteArray bytes = readFile(toolRecords + name);
        // Splitting "a\0b\0" gives "a", "b" and a final empty item; a missing file gives a single
        // empty item, which the removal below turns into an empty list.
        for (const QByteArray &item : bytes.split('\0'))
            items << QFile::decodeName(item);
        if (!items.isEmpty())
            items.removeLast(); // after the last NUL
        return items;
    }
    // A file of the program folder that a step copies; the tools are stand-ins that run.
    void shipFiles(const QStringList &names)
    {
        for (const QString &name : names) {
            // Names ending in ".exe" become runnable scripts that record their runs. Every other
            // file gets the text "shipped " followed by its name, so a copy can be traced back to
            // the file it came from.
            if (name.endsWith(QLatin1String(".exe")))
                writeTool(name);
            else
                writeFile(program.AppPath + name, "shipped " + name.toLatin1());
        }
    }
    static QStringList windowsMobileFiles()
    {
        // Fourteen names: the files a handheld-device installation step is expected to find in the
        // program folder.
        return {QStringLiteral("Setup.exe"),
                QStringLiteral("InstallScript.ini"),
                QStringLiteral("Quandrivol.ini"),
                QStringLiteral("Quandrivol_icon.exe"),
                QStringLiteral("Quandrivol.PPC3_ARM.CAB"),
                QStringLiteral("Quandrivol.PPC3_ARM.DAT"),
                QStringLiteral("Quandrivol.PPC3_MIPS.CAB"),
                QStringLiteral("Quandrivol.PPC3_MIPS.DAT"),
                QStringLiteral("Quandrivol.PPC3_SH3.CAB"),
                QStringLiteral("Quandrivol.PPC3_SH3.DAT"),
                QStringLiteral("ZELKSync.dll"),
                QStringLiteral("ZELKregARM.exe"),
                QStringLiteral("ZELKregMIPS.exe"),
                QStringLiteral("ZELKregSH3.exe")};
    }
    static QStringList palmFiles()
    {
        // Six names, three of them tools that writeTool makes runnable when they are passed to
        // shipFiles.
        return {QStringLiteral("CondReg.exe"),  QStringLiteral("ZELKcn20.dll"),
                QStringLiteral("ZELKCopy.exe"), QStringLiteral("HSAPI.dll"),
                QStringLiteral("Instaide.dll"), QStringLiteral("Quandrivol_Installer.prc")};
    }

    // The setup log of a folder, each "Date = " stamp checked ("MMM d, yyyy HH:MM", English month names)
    // and replaced by "<date>".
    static QString setupLog(const QString &folder)
    {
        // The log is read as Latin-1, so each byte becomes one character and nothing in it can be
        // dropped as invalid.
        QString log = QString::fromLatin1(readFile(folder + QStringLiteral("setuplog.txt")));
        // The capture stops at the first carriage return, so it takes only the rest of the stamp's
        // own line.
        static const QRegularExpression stamp(QStringLiteral("Date = ([^\\r]*)"));
        static const QRegularExpression format(
            QStringLiteral("^(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [1-9][0-9]?, [0-9]{4} "
                           "([01][0-9]|2[0-3]):[0-5][0-9]$"));
        // Every stamp is checked before any is replaced, and the first one that fails is returned
        // in place of the log. A day of "0" or "05", or an hour of 24, fails the pattern.
        QRegularExpressionMatchIterator it = stamp.globalMatch(log);
        while (it.hasNext()) {
            const QString date = it.next().captured(1);
            if (!format.match(date).hasMatch())
                return QStringLiteral("bad date stamp: ") + date;
        }
        // Only after all stamps passed is each one replaced, so logs written at different times
        // compare equal.
        log.replace(stamp, QStringLiteral("Date = <date>"));
        return log;
    }
    static QString startBlock(const QString &type)
    {
        // The block opens with CRLF, so consecutive blocks in a log are separated by a blank line.
        return QStringLiteral(
                   "\r\nStart setup_install_type for Quandrivol\r\nVersion = 5.0.1\r\nDate = <date>\r\n"
                   "InstallType = ")
            + type + QStringLiteral("\r\n");
    }
    static QString endLine() { return QStringLiteral("Done with setup_install_type for Quandrivol\r\n\r\n"); }

    void setRegistry(platform::RegRoot root, const QString &name, const QString &value)
    {
        // The key is created before the value is written, and a failed write fails the test.
        CreateRegistryKey(program, root, ProductRegistryKey);
        QVERIFY(WriteRegistryValue(program, root, ProductRegistryKey, name, value));
    }
    QString registryValue(platform::RegRoot root, const QString &name)
    {
        return ReadRegistryValue(program, root, ProductRegistryKey, name, QStringLiteral("<none>"))
            .toString();
    }

    static QString windowsMobileQuestion()
    {
        return QStringLiteral(
            "PLEASE READ ALL OF THIS CAREFULLY\r\n\r\nThe Windows Mobile handheld software is about to be "
            "installed.\r\n\r\nWARNING: If you have Quandrivol data on the device and not on the computer, "
            "CANCEL "
            "this message box and use File / Retrieve Data from the Quandrivol menu to copy your data to the "
            "computer first. Then use the File / Reinstall Handheld Software to run the handheld installer "
            "again."
            "\r\n\r\nIMPORTANT: Please make sure that Quandrivol is closed (not running) on the "
            "device.\r\n\r\n"
            "Please connect your handheld, let it synchronize, then click OK.");
    }
    static QString blackberryInstructions(const QString &appPath)
    {
        // The program folder is put into the text, so the expected path matches the fixture's own
        // temporary folder.
        return QStringLiteral(
                   "To install the device software, connect your BlackBerry to your desktop, then:\r\n\r\n"
                   "1. Launch the BlackBerry Desktop Manager\r\n2. BACKUP your device using the Backup / "
                   "Restore "
                   "feature\r\n3. Double-click the Application Loader icon\r\n4. Click Next in the "
                   "Application "
                   "Loader Wizard\r\n5. Click the Add button and browse to select / open this file:\r\n    ")
            + appPath
            + QStringLiteral(
                   "quandrivol.alx\r\n6. Click Next and Quandrivol will be installed on the device\r\n\r\n"
                   "To setup synchronization for the Blackberry:\r\n\r\n1. Start the Blackberry Desktop "
                   "Manager"
                   "\r\n2. Double-click the Synchronization icon\r\n3. Make sure the 'Execute Add-in "
                   "actions' box "
                   "is checked\r\n4. Click the Configuration tab\r\n5. Click the Configure Add-ins button\r\n"
                   "6. Make sure the Orlenquist Quandrivol item is checked");
    }

    // What the BlackBerry installation says when the program folder lacks the Application Loader's file.
    static QString blackberryMissing(const QString &appPath)
    {
        // The file name is joined onto appPath, so appPath must end with a separator, as
        // program.AppPath does here.
        return QStringLiteral("The handheld software for BlackBerry is not part of this installation, so it "
                              "cannot be installed on the device from this computer.\r\n\r\nThe file ")
            + appPath
            + QStringLiteral("quandrivol.alx that the BlackBerry Application Loader would need was not "
                             "found.\r\n\r\nPlease install again from a complete installation or contact "
                             "support.");
    }

    // The message ShowError shows.
    static QString errorMessage(const QString &context, int number, const QString &description)
    {
        // The two blanks after "ErrorCode =" are part of the expected text, so the comparison is
        // exact to the character.
        return QStringLiteral("An error occurred while ") + context + QStringLiteral(".\r\n\r\nErrorCode =  ")
            + QString::number(number) + QStringLiteral(" (") + description
            + QStringLiteral(
                   ")\r\n\r\nIf you continue to get this error,\r\ncheck www.orlenquist.example for support "
                   "on this product.\r\n\r\nIf a solution cannot be found online,\r\nthen e-mail tech "
                   "support at support@orlenquist.example.");
    }

    void finish()
    {
        // Only checks that every scripted message was used; unlike MaintenanceRig::verifyDone, it
        // does not check error reports or the busy depth.
        QString why;
        QVERIFY2(ui.allConsumed(&why), qPrintable(why));
    }

    // Declared first, so it is destroyed after every other member, including the registry whose
    // file it holds.
    QTemporaryDir dir;
    QString dataPath;
    QString documents;
    QString toolRecords;
    ScriptedUserServices ui;
    // Held by pointer so the registry can be built in the constructor body, after its folder
    // exists; program.registry points into it.
    std::unique_ptr<platform::FileRegistry> registry;
    ProgramValues program;
    SetupEnvironment env;
    // Filled by the hotSyncWatch callback set in the constructor.
    QList<bool> watch; // the HotSync watch switched off (false) and on (true), in order
};
