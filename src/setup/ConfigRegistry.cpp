#include "ConfigRegistry.h"

#include "ErrorReport.h"
#include "FileHelpers.h"
#include "RegistryValues.h"
#include "Settings.h"
#include "UserServices.h"

#include <QDir>

using platform::MsgAnswer;
using platform::MsgButtons;
using platform::MsgDefault;
using platform::MsgIcon;
using platform::RegRoot;

namespace {

const QString CrLf = QStringLiteral("\r\n");
const QString LoanFile = QStringLiteral("QuandrivolDB.cdb");

QString separator()
{
    return QString(QDir::separator());
}

QString withSeparator(const QString &folder)
{
    return platform::withSeparator(folder, QDir::separator());
}

QString settingsFileName()
{
    return Product::Name.toLower() + QStringLiteral("plus.ini");
}

void makeFolder(const QString &folder)
{
    if (!QDir().mkpath(platform::toLocalPath(folder)))
        throw AppError(ErrorNumber::PathNotFound, QStringLiteral("Cannot create the folder ") + folder);
}

// The documents folder + "Quandrivol" + a separator; a documents folder the system cannot name is a failure,
// never a folder relative to wherever the program was started.
QString documentsDataFolder(const SetupEnvironment &environment)
{
    const QString documents = environment.documents();
    if (documents.isEmpty())
        throw AppError(ErrorNumber::PathNotFound, QStringLiteral("The documents folder cannot be found."));
    return documents + Product::Name + separator();
}

QString readUser(ProgramValues &program, const QString &name)
{
    return ReadRegistryValue(program, RegRoot::CurrentUser, ProductRegistryKey, name, QString()).toString();
}

QString readMachine(ProgramValues &program, const QString &name)
{
    return ReadRegistryValue(program, RegRoot::LocalMachine, ProductRegistryKey, name, QString()).toString();
}

// This user's registry values, written so that a failure is told once per start with the registry's file
// and reason, and the setup log records what was written and what was not.
class UserRegistry
{
public:
    explicit UserRegistry(ProgramValues &program)
        : m_program(program)
    {
    }

    void createKey()
    {
        if (CreateRegistryKey(m_program, RegRoot::CurrentUser, ProductRegistryKey)) {
            WriteSetupLog(m_program,
                          QStringLiteral("Create Registry Key: HKCU\\Software\\Orlenquist\\")
                              + Product::Name);
            return;
        }
        failed(QStringLiteral("Cannot create Registry Key: HKCU\\Software\\Orlenquist\\") + Product::Name);
    }

    // Writes the value; "Set Registry: HKCU / name = value" goes into the setup log when logged is true and
    // the value was written.
    void write(const QString &name, const QString &value, bool logged = true)
    {
        if (WriteRegistryValue(m_program, RegRoot::CurrentUser, ProductRegistryKey, name, value)) {
            if (logged)
                WriteSetupLog(m_program,
                              QStringLiteral("Set Registry: HKCU / ") + name + QStringLiteral(" = ") + value);
            return;
        }
        failed(QStringLiteral("Cannot set Registry: HKCU / ") + name + QStringLiteral(" = ") + value);
    }

private:
    void failed(const QString &what)
    {
        const QString reason = m_program.registry->lastErrorText();
        WriteSetupLog(m_program, what + CrLf + QStringLiteral("   ") + reason);
        if (m_told)
            return;
        m_told = true;
        m_program.ui->messageBox(QStringLiteral("The program's settings cannot be saved in the registry:")
                                     + CrLf + CrLf + reason + CrLf + CrLf
                                     + QStringLiteral("Until they can be saved, the program sets itself up "
                                                      "again at every start."),
                                 Product::Name + QStringLiteral(" Zuza - Configuration"), MsgButtons::OK,
                                 MsgIcon::Exclamation);
    }

    ProgramValues &m_program;
    bool m_told = false;
};

// Every file of a folder (hidden ones too) into another, overwriting; a missing source folder has none.
void copyEveryFile(const QString &from, const QString &to)
{
    const QDir source(platform::toLocalPath(from));
    if (!source.exists())
        return;
    for (const QString &file : source.entryList(QDir::Files | QDir::Hidden))
        copyOrThrow(from + file, to + file);
}

// The data files of a folder into DataPath; files of those names already there are kept.
void copyDataFiles(const ProgramValues &program, const QString &from)
{
    for (const QString &name : dataFileNames(from)) {
        if (!platform::pathExists(program.DataPath + name))
            copyOrThrow(from + name, program.DataPath + name);
    }
}

// Step A for a first run: the new data folder gets the program folder's data files, settings and graphics,
// and the backups leave the program files folder.
void fillNewDataFolder(ProgramValues &program, const SetupEnvironment &environment)
{
    if (FileExists(program.DataPath + LoanFile)) {
        WriteSetupLog(program, QStringLiteral("Found database:") + program.DataPath + LoanFile);
        return;
    }
    WriteSetupLog(program, QStringLiteral("Did not find database:") + program.DataPath + LoanFile);
    if (!FileExists(program.AppPath + LoanFile))
        return;
    WriteSetupLog(program,
                  QStringLiteral("About to copy CDBs...") + CrLf + QStringLiteral("   FROM: ")
                      + program.AppPath + CrLf + QStringLiteral("     TO: ") + program.DataPath);
    copyDataFiles(program, program.AppPath);

    const QString settings = settingsFileName();
    if (!platform::pathExists(program.DataPath + settings) && FileExists(program.AppPath + settings)) {
        copyOrThrow(program.AppPath + settings, program.DataPath + settings);
        // The copy must not send the program back to the folder it came from.
        WriteIni(program, QStringLiteral("Main"), QStringLiteral("DataPath"), QString(),
                 program.DataPath + settings);
    }

    const QString graphics = QStringLiteral("graphics") + separator();
    makeFolder(program.DataPath + graphics);
    copyEveryFile(program.AppPath + graphics, program.DataPath + graphics);

    program.BackupPath = ReadBackupPath(program, program.DataPath + QStringLiteral("Backup") + separator());
    const QString programFiles = environment.programFiles();
    if (!programFiles.isEmpty() && program.BackupPath.contains(programFiles)) {
        const QString backup = program.DataPath + QStringLiteral("backup") + separator();
        makeFolder(backup);
        copyEveryFile(withSeparator(program.BackupPath), backup);
        program.BackupPath = backup;
        WriteIni(program, QStringLiteral("Main"), QStringLiteral("BackupPath"), program.BackupPath,
                 program.IniPath);
    }
}

// The data leaves the HotSync user's folder for the documents folder.
void convertFromPalm(ProgramValues &program, const SetupEnvironment &environment, UserRegistry &user)
{
    const QString oldFolder = program.DataPath;
    program.DataPath = documentsDataFolder(environment);
    makeFolder(program.DataPath);
    if (program.DataPath == oldFolder || oldFolder.isEmpty())
        return;
    WriteSetupLog(program,
                  QStringLiteral("Data path changed...") + CrLf + QStringLiteral("   FROM: ") + oldFolder
                      + CrLf + QStringLiteral("     TO: ") + program.DataPath);
    copyDataFiles(program, oldFolder);
    const QString settings = settingsFileName();
    if (!platform::pathExists(program.DataPath + settings) && FileExists(oldFolder + settings))
        copyOrThrow(oldFolder + settings, program.DataPath + settings);
    for (const char *log : {"errorlog.txt", "setuplog.txt"}) {
        const QString file = QLatin1String(log);
        if (FileExists(oldFolder + file))
            copyOrThrow(oldFolder + file, program.DataPath + file);
    }
    user.write(QStringLiteral("data_path"), program.DataPath, false);
    WriteSetupLog(program, QStringLiteral("Finished copying CDBs to new (non-Palm) data location"));
}

} // namespace

bool config_registry(ProgramValues &program, const SetupEnvironment &environment)
{
    try {
        UserRegistry user(program);
        // Step A: the data folder.
        program.DataPath = readUser(program, QStringLiteral("data_path"));
        if (!program.DataPath.isEmpty()) {
            program.DataPath = withSeparator(program.DataPath);
            if (!FileExists(program.DataPath + LoanFile))
                program.DataPath.clear();
        }
        const bool firstRun = program.DataPath.isEmpty();
        if (firstRun) {
            program.ui->messageBox(
                QStringLiteral("It appears this is the first time this program has been run.") + CrLf + CrLf
                    + QStringLiteral("Please wait while program settings are configured..."),
                Product::Name + QStringLiteral(" Zuza - Configuration"));
            program.DataPath = documentsDataFolder(environment);
            makeFolder(program.DataPath);
            WriteSetupLog(program,
                          QStringLiteral("Data path was blank, must be first run of ") + Product::Name + CrLf
                              + QStringLiteral("Version = ") + Product::Version + CrLf
                              + QStringLiteral("Date = ") + setupLogNow() + CrLf);
            user.createKey();
            user.write(QStringLiteral("data_path"), program.DataPath);
            program.IniPath = program.DataPath + settingsFileName();
            fillNewDataFolder(program, environment);
        }

        // Step B: the install type.
        bool update = false;
        bool fromPalm = false;
        program.InstallType = readUser(program, QStringLiteral("install_type"));
        const QString userType = program.InstallType;
        const QString userDate = readUser(program, QStringLiteral("install_date"));
        if (program.InstallType.isEmpty()) {
            WriteSetupLog(program, QStringLiteral("InstallType blank - need to update install"));
            update = true;
        } else {
            const QString machineDate = readMachine(program, QStringLiteral("install_date"));
            const QString machineType = readMachine(program, QStringLiteral("install_type"));
            // Only a change between two known platforms is a conversion to ask about: with a missing machine
            // key or a damaged type the question would offer to convert a platform into itself, and there
            // is nothing known to convert to. Nothing changes then.
            const auto known = [](const QString &type) {
                return type == QLatin1String("Palm") || type == QLatin1String("WM")
                    || type == QLatin1String("BB") || type == QLatin1String("Win");
            };
            const bool changed = program.InstallType != machineType && userDate != machineDate;
            if (changed && !(known(program.InstallType) && known(machineType))) {
                WriteSetupLog(
                    program,
                    QStringLiteral("Install Types AND Dates did not match, but HKCU / install_type = ")
                        + program.InstallType + QStringLiteral(" and HKLM / install_type = ") + machineType
                        + QStringLiteral(" are not both known: nothing converted"));
            } else if (changed) {
                const QString from = InstallTypeCaption(program.InstallType);
                const QString to = InstallTypeCaption(machineType);
                WriteSetupLog(program, QStringLiteral("Install Types AND Dates did not match..."));
                // No keeps everything as it is, so it is the answer Enter gives.
                const MsgAnswer answer = program.ui->messageBox(
                    QStringLiteral("IMPORTANT:") + CrLf + CrLf
                        + QStringLiteral("A more recent install or update for ") + Product::Name
                        + QStringLiteral(" Zuza has been done.") + CrLf + CrLf
                        + QStringLiteral("Do you want to convert from a ") + CrLf + CrLf + from + CrLf + CrLf
                        + QStringLiteral("install, to a ") + CrLf + CrLf + to + CrLf + CrLf
                        + QStringLiteral("install?"),
                    Product::Name + QStringLiteral(" Updated"), MsgButtons::YesNo, MsgIcon::None,
                    MsgDefault::Second);
                if (answer != MsgAnswer::Yes) {
                    user.write(QStringLiteral("install_date"), machineDate, false);
                    WriteSetupLog(program,
                                  QStringLiteral("User did NOT want to convert FROM ") + from
                                      + QStringLiteral(" -TO- ") + to);
                } else {
                    update = true;
                    WriteSetupLog(program,
                                  QStringLiteral("User wants to convert FROM ") + from
                                      + QStringLiteral(" -TO- ") + to);
                    // The data moves only once the new installation is confirmed (step C).
                    fromPalm = from == InstallTypeCaption(QStringLiteral("Palm"));
                }
            } else if (userDate != machineDate) {
                WriteSetupLog(
                    program,
                    QStringLiteral("Dates of HKLM & HKCU don't match, set update flag if not Windows only"));
                const QString &type = program.InstallType;
                update = type == QLatin1String("Palm") || type == QLatin1String("WM")
                    || type == QLatin1String("BB");
            }
        }

        // Step C: the update.
        if (update) {
            WriteSetupLog(program, QStringLiteral("update_install = True"));
            program.InstallType = readMachine(program, QStringLiteral("install_type"));
            const QString machineDate = readMachine(program, QStringLiteral("install_date"));
            WriteSetupLog(program,
                          QStringLiteral("Read Registry: HKLM / install_type = ") + program.InstallType);
            WriteSetupLog(program, QStringLiteral("Read Registry: HKLM / install_date = ") + machineDate);
            // Cancel before the Windows Mobile installation changes nothing: the data stays where it is and
            // the registry keeps the old type and date, so the next start asks again.
            const bool windowsMobile = program.InstallType == QLatin1String("WM");
            if (windowsMobile && !confirmWindowsMobileInstall(program)) {
                program.InstallType = userType;
                WriteSetupLog(program,
                              QStringLiteral("Windows Mobile installation cancelled - nothing changed"));
            } else {
                if (fromPalm)
                    convertFromPalm(program, environment, user);
                if (!setup_install_type(program, program.InstallType, environment, windowsMobile))
                    return false;
                user.write(QStringLiteral("install_type"), program.InstallType);
                user.write(QStringLiteral("install_date"), machineDate);
            }
        }
        if (firstRun || update)
            WriteSetupLog(program,
                          CrLf + QStringLiteral("Done with config for ") + Product::Name + CrLf
                              + QStringLiteral("Version = ") + Product::Version + CrLf
                              + QStringLiteral("Date = ") + setupLogNow() + CrLf + CrLf
                              + QString(33, QLatin1Char('-')));
    } catch (...) {
        throw ContextError(QStringLiteral("in config_registry"), AppError::current());
    }
    return true;
}
