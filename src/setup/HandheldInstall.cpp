/*
 * Installs the handheld side of the program for an install type and settles where the handheld
 * data lives. setup_install_type picks the procedure from the type: "BB" only shows loader
 * instructions, while "WM" and "Palm" copy tools from AppPath into DataPath, make DataPath the
 * current folder while a tool runs, and then return to AppPath. For Palm, LocateHandheldDataPath
 * reads the "UserPath: " line of ZELKcopy.log to move DataPath, and the registry's data_path, to
 * the HotSync user's folder, and moveDataToHandheldFolder copies the data there. Failures travel
 * as AppError from copyOrThrow and runTool up to the single handler in setup_install_type, which
 * restores the current folder and the HotSync watch before reporting.
 */
#include "HandheldInstall.h"

#include "AnsiCodec.h"
#include "ConfigRegistry.h"
#include "ErrorReport.h"
#include "FileHelpers.h"
#include "Process.h"
#include "RegistryValues.h"
#include "UserServices.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>

using platform::MsgButtons;
using platform::MsgIcon;

namespace {

// Ends the lines of message boxes and setup log entries with the Windows line ending.
const QString CrLf = QStringLiteral("\r\n");

// The platform's own separator: a backslash on Windows and a slash elsewhere; used for the
// graphics subfolder.
QString separator()
{
    return QString(QDir::separator());
}

// Drops exactly one trailing slash or backslash, so "C:\Data\" becomes "C:\Data"; a folder without
// one is returned unchanged. Used where a folder is passed as a tool argument.
QString withoutLastSeparator(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')) ? folder.chopped(1)
                                                                                   : folder;
}

// Changes the process-wide current folder, which the tools started afterwards inherit; each
// procedure sets it back to AppPath when it is done.
void makeCurrent(const QString &folder)
{
    QDir::setCurrent(platform::toLocalPath(folder));
}

// Names are appended directly to AppPath and DataPath, so both must end with a separator. The
// first failed copy throws, and the files copied before it stay in DataPath.
void copyFiles(const ProgramValues &program, const QStringList &names)
{
    for (const QString &name : names)
        copyOrThrow(program.AppPath + name, program.DataPath + name);
}

// Starts a tool and waits for it, with the log's lines before and after; one that cannot be started, that
// crashes or that says it failed (an exit code other than 0) is a failure of the procedure, reported with
// the tool's path and the reason, and nothing that assumes its work follows.
void runTool(ProgramValues &program, const QString &name, const platform::Command &command)
{
    // Logged before the start, so the exact command line is in the setup log even when the start
    // fails.
    WriteSetupLog(program, name + QStringLiteral(" ready to run: ExeStr = ") + command.commandLine());
    const platform::RunResult result = platform::RunAndWait(command);
    // The setup log never says a tool finished when it failed; the error log has why.
    if (!result.started)
        throw AppError(ErrorNumber::FileNotFound, result.error);
    // Started but reported an error, such as a crash: an internal error carrying the platform's
    // text.
    if (!result.error.isEmpty())
        throw AppError(ErrorNumber::InternalError, result.error);
    // An exit code of 3, for example, gives "\"<tool path>\" failed with the exit code 3.".
    if (result.exitCode != 0)
        throw AppError(ErrorNumber::InternalError,
                       QStringLiteral("\"%1\" failed with the exit code %2.")
                           .arg(command.program, QString::number(result.exitCode)));
    WriteSetupLog(program, name + QStringLiteral(" finished running"));
}

// Only informs the person; each caller decides for itself whether to go on or stop.
void missingTool(ProgramValues &program, const QString &what)
{
    program.ui->messageBox(QStringLiteral("The %1 was not found.").arg(what) + CrLf + CrLf
                               + QStringLiteral("Please install again or contact support."),
                           Product::Name + QStringLiteral(" - Missing File"));
}

// Runs no tool: the loader file is the lower-cased product name plus ".alx" in AppPath, and the
// person installs it by hand.
void installBlackberry(ProgramValues &program)
{
    // The instructions lead to this file: without it they would send the person to nothing.
    const QString loaderFile = program.AppPath + Product::Name.toLower() + QStringLiteral(".alx");
    if (!FileExists(loaderFile)) {
        WriteSetupLog(program, QStringLiteral("Blackberry handheld software not found at: ") + loaderFile);
        program.ui->messageBox(
            QStringLiteral("The handheld software for BlackBerry is not part of this installation, so it "
                           "cannot be installed on the device from this computer.")
                + CrLf + CrLf + QStringLiteral("The file ") + loaderFile
                + QStringLiteral(" that the BlackBerry Application Loader would need was not found.") + CrLf
                + CrLf
                + QStringLiteral("Please install again from a complete installation or contact support."),
            Product::Name + QStringLiteral(" - Blackberry Installation Instructions"));
        return;
    }
    WriteSetupLog(program, QStringLiteral("Prompt user to do install for Blackberry"));
    // Joined with CrLf below, so the empty strings become blank lines between the two sets of
    // steps.
    const QStringList lines {
        QStringLiteral("To install the device software, connect your BlackBerry to your desktop, then:"),
        QString(),
        QStringLiteral("1. Launch the BlackBerry Desktop Manager"),
        QStringLiteral("2. BACKUP your device using the Backup / Restore feature"),
        QStringLiteral("3. Double-click the Application Loader icon"),
        QStringLiteral("4. Click Next in the Application Loader Wizard"),
        QStringLiteral("5. Click the Add button and browse to select / open this file:"),
        QStringLiteral("    ") + loaderFile,
        QStringLiteral("6. Click Next and ") + Product::Name
            + QStringLiteral(" will be installed on the device"),
        QString(),
        QStringLiteral("To setup synchronization for the Blackberry:"),
        QString(),
        QStringLiteral("1. Start the Blackberry Desktop Manager"),
        QStringLiteral("2. Double-click the Synchronization icon"),
        QStringLiteral("3. Make sure the 'Execute Add-in actions' box is checked"),
        QStringLiteral("4. Click the Configuration tab"),
        QStringLiteral("5. Click the Configure Add-ins button"),
        QStringLiteral("6. Make sure the Orlenquist ") + Product::Name + QStringLiteral(" item is checked"),
    };
    program.ui->messageBox(lines.join(CrLf),
                           Product::Name + QStringLiteral(" - Blackberry Installation Instructions"));
}

} // namespace

// True only for OK; Cancel, or any other way of closing the box, gives false. A caller can ask
// first and pass the answer to setup_install_type as windowsMobileConfirmed, so the question is
// not asked twice.
bool confirmWindowsMobileInstall(ProgramValues &program)
{
    const QString &name = Product::Name;
    const QString title = name + QStringLiteral(" - Handheld Software Installer");
    const QString question
        = QStringLiteral("PLEASE READ ALL OF THIS CAREFULLY") + CrLf + CrLf
        + QStringLiteral("The Windows Mobile handheld software is about to be installed.") + CrLf + CrLf
        + QStringLiteral("WARNING: If you have ") + name
        + QStringLiteral(
              " data on the device and not on the computer, CANCEL this message box and use File / "
              "Retrieve Data from the ")
        + name
        + QStringLiteral(
              " menu to copy your data to the computer first. Then use the File / Reinstall Handheld "
              "Software to run the handheld installer again.")
        + CrLf + CrLf + QStringLiteral("IMPORTANT: Please make sure that ") + name
        + QStringLiteral(" is closed (not running) on the device.") + CrLf + CrLf
        + QStringLiteral("Please connect your handheld, let it synchronize, then click OK.");
    return program.ui->messageBox(question, title, MsgButtons::OKCancel) == platform::MsgAnswer::OK;
}

namespace {

// False when the person cancelled: the procedure ends without its closing log line.
bool installWindowsMobile(ProgramValues &program, bool confirmed)
{
    // The question is asked here only when no earlier confirmation was passed in.
    if (!confirmed && !confirmWindowsMobileInstall(program))
        return false;
    const QString &name = Product::Name;
    const QString installer = program.AppPath + QStringLiteral("Setup.exe");
    // A missing installer is reported but returns true, so setup_install_type still writes its
    // closing log line.
    if (!FileExists(installer)) {
        WriteSetupLog(program, QStringLiteral("WinMob installer not found at: ") + installer);
        missingTool(program, QStringLiteral("Windows Mobile installer"));
        return true;
    }
    WriteSetupLog(program, QStringLiteral("Ready to copy setup, cabs, prc"));
    QStringList files {QStringLiteral("Setup.exe"), QStringLiteral("InstallScript.ini"),
                       name + QStringLiteral(".ini"), name + QStringLiteral("_icon.exe")};
    // Two files for each of three processor families, for example "<name>.PPC3_ARM.CAB" and
    // "<name>.PPC3_ARM.DAT"; together with the four files before and after, fourteen files are
    // copied.
    for (const char *cab : {".PPC3_ARM.CAB", ".PPC3_ARM.DAT", ".PPC3_MIPS.CAB", ".PPC3_MIPS.DAT",
                            ".PPC3_SH3.CAB", ".PPC3_SH3.DAT"})
        files << name + QLatin1String(cab);
    files << QStringLiteral("ZELKSync.dll") << QStringLiteral("ZELKregARM.exe")
          << QStringLiteral("ZELKregMIPS.exe") << QStringLiteral("ZELKregSH3.exe");
    copyFiles(program, files);
    // Setup runs with DataPath as its current folder; every exit below goes back to AppPath.
    makeCurrent(program.DataPath);

    if (!FileExists(program.DataPath + QStringLiteral("Setup.exe"))) {
        WriteSetupLog(program, QStringLiteral("Setup not found"));
        missingTool(program, QStringLiteral("Windows Mobile installer utility"));
        makeCurrent(program.AppPath);
        WriteSetupLog(program, QStringLiteral("WinMob installer finished"));
        return true;
    }
    // The data folder is passed after -SyncDataPath, without its final separator.
    runTool(program, QStringLiteral("Setup"),
            {program.DataPath + QStringLiteral("Setup.exe"),
             {{QStringLiteral("-SyncDataPath")}, {withoutLastSeparator(program.DataPath), true}}});
    makeCurrent(program.AppPath);
    WriteSetupLog(program, QStringLiteral("WinMob installer finished"));
    return true;
}

// The data files, graphics, settings and logs follow the data folder into the HotSync user's folder; data
// files and settings already there are kept.
void moveDataToHandheldFolder(ProgramValues &program, const QString &oldFolder)
{
    WriteSetupLog(program,
                  QStringLiteral("Data path changed...") + CrLf + QStringLiteral("   FROM: ") + oldFolder
                      + CrLf + QStringLiteral("     TO: ") + program.DataPath);
    // Only the .cdb files are copied, and only those not yet in the new folder. dataFileNames
    // throws before any copy when there are more than 40.
    for (const QString &name : dataFileNames(oldFolder)) {
        if (!platform::pathExists(program.DataPath + name))
            copyOrThrow(oldFolder + name, program.DataPath + name);
    }
    // mkpath also succeeds when the folder already exists; graphics and logs are copied without
    // checking what is already there.
    const QString graphics = QStringLiteral("graphics") + separator();
    if (!QDir().mkpath(platform::toLocalPath(program.DataPath + graphics)))
        throw AppError(ErrorNumber::PathNotFound,
                       QStringLiteral("Cannot create the folder ") + program.DataPath + graphics);
    const QDir oldGraphics(platform::toLocalPath(oldFolder + graphics));
    if (oldGraphics.exists()) {
        for (const QString &file : oldGraphics.entryList(QDir::Files | QDir::Hidden))
            copyOrThrow(oldFolder + graphics + file, program.DataPath + graphics + file);
    }
    // For a product named "Foo" this is "fooplus.ini"; it is copied only when the new folder has
    // none.
    const QString settings = Product::Name.toLower() + QStringLiteral("plus.ini");
    if (!platform::pathExists(program.DataPath + settings) && FileExists(oldFolder + settings))
        copyOrThrow(oldFolder + settings, program.DataPath + settings);
    for (const char *log : {"errorlog.txt", "setuplog.txt", "ZELKcopy.log"}) {
        const QString file = QLatin1String(log);
        if (FileExists(oldFolder + file))
            copyOrThrow(oldFolder + file, program.DataPath + file);
    }
    WriteSetupLog(program, QStringLiteral("Finished copying CDBs to new (Palm) data location"));
}

// False when the program must end (no data folder).
bool installPalm(ProgramValues &program, const SetupEnvironment &environment)
{
    const QString &name = Product::Name;
    environment.setHotsyncWatch(false);
    copyFiles(program, {QStringLiteral("CondReg.exe"), QStringLiteral("ZELKcn20.dll")});
    WriteSetupLog(program, QStringLiteral("Copied conduit reg and dll"));
    program.ui->messageBox(QStringLiteral("The Palm OS hotsync conduit is about to be setup.") + CrLf + CrLf
                               + QStringLiteral("Please select the hotsync user you would like ") + name
                               + QStringLiteral(" Zuza to sync with.") + CrLf + CrLf
                               + QStringLiteral("If prompted, click Continue to the warning message."),
                           name + QStringLiteral(" - Select Hotsync User"));

    const QString condReg = program.DataPath + QStringLiteral("CondReg.exe");
    if (FileExists(condReg)) {
        // Arguments, in order: the data folder, then -AppName, -CreatorID and -Directory, each
        // followed by its value.
        runTool(program, QStringLiteral("CondReg"),
                {condReg,
                 {{withoutLastSeparator(program.DataPath), true},
                  {QStringLiteral("-AppName")},
                  {name, true},
                  {QStringLiteral("-CreatorID")},
                  {QStringLiteral("QVTR")},
                  {QStringLiteral("-Directory")},
                  {name, true}}});
    } else {
        WriteSetupLog(program, QStringLiteral("CondReg not found"));
        missingTool(program, QStringLiteral("conduit setup utility"));
    }

    WriteSetupLog(program, QStringLiteral("Ready to copy zelkcopy, dlls, prc"));
    copyFiles(program,
              {QStringLiteral("ZELKCopy.exe"), QStringLiteral("HSAPI.dll"), QStringLiteral("Instaide.dll"),
               name + QStringLiteral("_Installer.prc")});
    makeCurrent(program.DataPath);
    WriteSetupLog(program, QStringLiteral("Changed Curr Dir to: ") + program.DataPath);

    const QString installer = program.DataPath + QStringLiteral("ZELKCopy.exe");
    if (FileExists(installer)) {
        // The wildcard hands ZELKCopy every .prc file in DataPath. LocateHandheldDataPath looks
        // for ZELKcopy.log afterwards.
        runTool(program, QStringLiteral("ZELKCopy"),
                {installer,
                 {{QStringLiteral("-Progress")},
                  {QStringLiteral("-ApplicationPath")},
                  {program.DataPath + QStringLiteral("*.prc"), true},
                  {QStringLiteral("-RestartHotSync")},
                  {QStringLiteral("-HotSyncDir")},
                  {name, true}}});
    } else {
        WriteSetupLog(program, QStringLiteral("ZELKCopy not found"));
        missingTool(program, QStringLiteral("Palm installer utility"));
    }

    makeCurrent(program.AppPath);
    WriteSetupLog(program, QStringLiteral("Changed Curr Dir to: ") + program.AppPath);
    WriteSetupLog(program, QStringLiteral("Ready to read zelkcopy.log"));

    // Kept before LocateHandheldDataPath can replace DataPath; an empty old folder means there is
    // nothing to move.
    const QString oldFolder = program.DataPath;
    if (!LocateHandheldDataPath(program, environment))
        return false;
    // An exact string comparison, so a path that differs only in letter case or in a trailing
    // separator still counts as a move.
    if (program.DataPath != oldFolder && !oldFolder.isEmpty())
        moveDataToHandheldFolder(program, oldFolder);

    WriteSetupLog(program, QStringLiteral("Prompt user to hotsync"));
    program.ui->messageBox(
        QStringLiteral("Please connect and hotsync your Palm OS handheld now.") + CrLf + CrLf
            + QStringLiteral("AFTER the hotsync completes, follow the prompts on the handheld, then "
                             "hotsync a SECOND time.")
            + CrLf + CrLf + QStringLiteral("After BOTH hotsyncs are done, click OK."),
        name + QStringLiteral(" - Hotsync Now"));
    environment.setHotsyncWatch(true);
    return true;
}

// The rest of the first line that starts with "UserPath: "; empty when none does. The log is read as the
// data files are: a regular file within their limit (a pipe would hang the setup).
QString userPathFromLog(const ProgramValues &program, const QString &logPath)
{
    QByteArray bytes;
    QString reason;
    if (!platform::readRegularFile(platform::toLocalPath(logPath), program.readLimit(), &bytes, &reason))
        throw AppError(ErrorNumber::PathFileAccessError,
                       QStringLiteral("Cannot read %1: the file %2").arg(logPath, reason));
    const QString text = platform::AnsiCodec::decode(bytes);
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.startsWith(QLatin1String("UserPath: ")))
            return line.mid(10);
    }
    return QString();
}

} // namespace

// A non-empty override wins; an empty one falls back to the system's documents folder.
QString SetupEnvironment::documents() const
{
    return documentsFolder.isEmpty() ? GetSpecialFolder(platform::CSIDL_PERSONAL) : documentsFolder;
}

QString SetupEnvironment::programFiles() const
{
    return programFilesFolder.isEmpty() ? GetSpecialFolder(platform::CSIDL_PROGRAM_FILES)
                                        : programFilesFolder;
}

// The override wins; otherwise "C:\" on Windows and "/" elsewhere.
QString SetupEnvironment::systemRoot() const
{
    if (!systemDriveRoot.isEmpty())
        return systemDriveRoot;
#ifdef Q_OS_WIN
    return QStringLiteral("C:\\");
#else
    return QStringLiteral("/");
#endif
}

// On Windows the drive of the program folder: an appPath of "D:\Apps\Quand\" gives "D:\". This
// assumes a path that starts with a drive letter.
QString SetupEnvironment::programRoot(const QString &appPath) const
{
    if (!programDriveRoot.isEmpty())
        return programDriveRoot;
#ifdef Q_OS_WIN
    return appPath.left(2) + QLatin1Char('\\');
#else
    Q_UNUSED(appPath);
    return QStringLiteral("/");
#endif
}

// Does nothing when no callback is set, so a default SetupEnvironment is enough.
void SetupEnvironment::setHotsyncWatch(bool on) const
{
    if (hotsyncWatch)
        hotsyncWatch(on);
}

// Any type other than the three known codes, including an empty one, is shown as "Windows PC
// Only".
QString InstallTypeCaption(const QString &installType)
{
    if (installType == QLatin1String("Palm"))
        return QStringLiteral("Windows PC and Palm OS handheld");
    if (installType == QLatin1String("WM"))
        return QStringLiteral("Windows PC and Windows Mobile handheld");
    if (installType == QLatin1String("BB"))
        return QStringLiteral("Windows PC and Blackberry handheld");
    return QStringLiteral("Windows PC Only");
}

// A fixed US English locale keeps the month abbreviation and the 24-hour time in the log the same
// whatever the user's locale is.
QString setupLogNow()
{
    return QLocale(QLocale::English, QLocale::UnitedStates)
        .toString(QDateTime::currentDateTime(), QStringLiteral("MMM d, yyyy HH:mm"));
}

// Sorted by name and limited to plain files. A missing folder gives an empty list. Exactly 40
// files are allowed, and 41 throw SubscriptOutOfRange.
QStringList dataFileNames(const QString &folder)
{
    constexpr int slotCount = 40;
    const QDir dir(platform::toLocalPath(folder));
    const QStringList names = dir.entryList({QStringLiteral("*.cdb")}, QDir::Files, QDir::Name);
    if (names.size() > slotCount)
        throw AppError(ErrorNumber::SubscriptOutOfRange,
                       QStringLiteral("The folder %1 holds %2 data files (*.cdb); at most %3 can be copied.")
                           .arg(folder)
                           .arg(names.size())
                           .arg(slotCount));
    return names;
}

// Both paths and the platform's reason go into the error. A missing source maps to FileNotFound,
// and any other failure to PathFileAccessError.
void copyOrThrow(const QString &source, const QString &destination)
{
    // Into the data folder or the backup folder: the user's alone, as the data may hold the password.
    const int result = platform::copyFile(source, destination, false, platform::FileAccess::OwnerOnly);
    if (result == platform::FileResult::Success)
        return;
    throw AppError(result == platform::FileResult::FileNotFound ? ErrorNumber::FileNotFound
                                                                : ErrorNumber::PathFileAccessError,
                   QStringLiteral("Cannot copy %1 to %2: %3")
                       .arg(source, destination, platform::fileResultText(result)));
}

// Returns false only when the Palm procedure found no data folder. A cancelled Windows Mobile
// install returns true without the closing log line. Any other type logs only the opening and
// closing lines. Errors are shown to the person here and still return true.
bool setup_install_type(ProgramValues &program, const QString &installType,
                        const SetupEnvironment &environment, bool windowsMobileConfirmed)
{
    try {
        WriteSetupLog(program,
                      CrLf + QStringLiteral("Start setup_install_type for ") + Product::Name + CrLf
                          + QStringLiteral("Version = ") + Product::Version + CrLf + QStringLiteral("Date = ")
                          + setupLogNow());
        WriteSetupLog(program, QStringLiteral("InstallType = ") + installType);
        if (installType == QLatin1String("BB")) {
            installBlackberry(program);
        } else if (installType == QLatin1String("WM")) {
            if (!installWindowsMobile(program, windowsMobileConfirmed))
                return true;
        } else if (installType == QLatin1String("Palm")) {
            if (!installPalm(program, environment))
                return false;
        }
        WriteSetupLog(program, QStringLiteral("Done with setup_install_type for ") + Product::Name + CrLf);
    } catch (...) {
        // Has to be taken inside the catch, while the thrown error is still current.
        const AppError error = AppError::current();
        // The tools' folder is no place to stay in.
        if (!program.AppPath.isEmpty())
            makeCurrent(program.AppPath);
        // However the installation ended, a running main window watches for the synchronization again.
        environment.setHotsyncWatch(true);
        ShowError(program, QStringLiteral("setting up the install type"), error);
    }
    return true;
}

// Only "Palm" searches for the log; any other type only checks that DataPath is not empty. The log
// is looked for in DataPath first and then at the system root and the program root. The first one
// found is copied into DataPath.
bool LocateHandheldDataPath(ProgramValues &program, const SetupEnvironment &environment)
{
    if (program.InstallType == QLatin1String("Palm")) {
        const QString logName = QStringLiteral("ZELKcopy.log");
        const QString logPath = program.DataPath + logName;
        WriteSetupLog(program, QStringLiteral("Looking for: ") + logPath);
        const QString systemRoot = environment.systemRoot();
        const QString programRoot = environment.programRoot(program.AppPath);
        if (FileExists(logPath)) {
            WriteSetupLog(program, QStringLiteral("Found: ") + logPath);
        } else {
            for (const QString &root : {systemRoot, programRoot}) {
                if (FileExists(root + logName)) {
                    WriteSetupLog(program,
                                  QStringLiteral("Try to copy zelkcopy.log from ") + root
                                      + QStringLiteral(" to data path"));
                    copyOrThrow(root + logName, logPath);
                    WriteSetupLog(program, QStringLiteral("Found: ") + root + logName);
                    break;
                }
            }
        }
        QString userFolder;
        // Checked again because the copy above may have put the log in place.
        if (FileExists(logPath)) {
            WriteSetupLog(program, QStringLiteral("Found: ") + logPath);
            userFolder = userPathFromLog(program, logPath);
        } else {
            WriteSetupLog(program, QStringLiteral("Unable to locate zelkcopy.log"));
        }
        // An empty "UserPath" line leaves DataPath alone. The registry is written only when the
        // folder actually changes.
        if (!userFolder.isEmpty() && userFolder != program.DataPath) {
            program.DataPath = userFolder;
            WriteRegistryValue(program, platform::RegRoot::CurrentUser, ProductRegistryKey,
                               QStringLiteral("data_path"), program.DataPath);
        }
    }
    // An empty DataPath is reported to the person, and false tells the callers to end the program.
    if (program.DataPath.isEmpty()) {
        program.ui->messageBox(QStringLiteral("Unable to locate handheld database directory.") + CrLf + CrLf
                                   + QStringLiteral("Run the full installer again.") + CrLf + CrLf
                                   + QStringLiteral("Contact technical support if the problem persists."),
                               QStringLiteral("Initialization Error"));
        return false;
    }
    return true;
}
