#include "BackupRestore.h"

#include "AppError.h"
#include "CdbFormat.h"
#include "CdiConversion.h"
#include "ErrorReport.h"
#include "FileSystem.h"
#include "MainCommands.h"
#include "ProgramValues.h"
#include "Settings.h"
#include "UserServices.h"

#include <QDir>
#include <QFileInfo>

using platform::MsgAnswer;
using platform::MsgButtons;
using platform::MsgDefault;
using platform::MsgIcon;

namespace {

const QString CrLf = QStringLiteral("\r\n");
const QString EmptyLine = CrLf + CrLf;

// The data files, in the order they are handled.
const QString DataFiles[] = {QStringLiteral("QuandrivolDB.cdb"), QStringLiteral("QuandrivolPrefs.cdb")};

// REC_ID, STATUS, Key, the twenty loan fields, Other2 and Other3.
constexpr int LoanValueCount = 25;

QString bakName(QString name)
{
    name.chop(4);
    return name + QStringLiteral(".bak");
}

bool isFile(const QString &path)
{
    return QFileInfo(platform::toLocalPath(path)).isFile();
}

void copyOver(const QString &source, const QString &destination)
{
    // Backups and restored data files hold the password: the user's alone.
    const int result = platform::copyFile(source, destination, false, platform::FileAccess::OwnerOnly);
    if (result != platform::FileResult::Success)
        throw AppError(result == platform::FileResult::PathNotFound ? ErrorNumber::PathNotFound
                                                                    : ErrorNumber::PathFileAccessError,
                       QStringLiteral("Copying ") + source + QStringLiteral(" to ") + destination
                           + QStringLiteral(" failed: ") + platform::fileResultText(result));
}

// Why the file cannot take the place of a data file, or empty when the record store can read it: it must
// be readable and hold a header line or a record line (a program's data file always has its header).
QString unreadableReason(const QString &path, const QString &name)
{
    QByteArray bytes;
    try {
        bytes = CdbFormat::readFile(platform::toLocalPath(path));
    } catch (const AppError &error) {
        return error.description();
    }
    bool readable = false;
    CdbFormat::forEachLine(QByteArrayView(bytes), [&readable](QByteArrayView line) {
        readable = line.startsWith('#');
        return !readable;
    });
    if (!readable) {
        const auto found
            = [&readable](const CdbFormat::RecordLine &values) { readable = readable || values.hasKey(); };
        if (name == DataFiles[0])
            CdbFormat::forEachLoanRecord(bytes, LoanValueCount, -1, found);
        else
            CdbFormat::forEachPrefsRecord(bytes, found);
    }
    if (readable)
        return QString();
    return bytes.isEmpty() ? QStringLiteral("The file is empty.")
                           : QStringLiteral("The file has no header line and no record line.");
}

} // namespace

void mnuBackup_Click(ProgramValues &program, MainCommands &main)
{
    try {
        if (!main.saveAll())
            return;
        const MsgAnswer answer = program.ui->messageBox(
            QStringLiteral("Do you want to backup to this location:") + EmptyLine + program.BackupPath
                + EmptyLine + QStringLiteral("Select No to be able to specify a different backup folder.")
                + EmptyLine + QStringLiteral("We recommend using a backup folder other than the default.")
                + EmptyLine + QStringLiteral("If you ever have to uninstall, the ") + CrLf + program.DataPath
                + CrLf + QStringLiteral(" folder will be deleted."),
            QStringLiteral("Backup Location"), MsgButtons::YesNoCancel, MsgIcon::None);
        if (answer == MsgAnswer::Cancel)
            return;
        if (answer == MsgAnswer::No) {
            const QString folder = program.ui->getExistingDirectory(
                QStringLiteral("Select destination for the backup files..."), program.BackupPath);
            if (folder.isEmpty()) {
                program.ui->messageBox(QStringLiteral("No directory was selected, backup aborted."),
                                       QStringLiteral("Backup Not Complete"), MsgButtons::OK, MsgIcon::None);
                return;
            }
            program.BackupPath = folder;
        }
        program.BackupPath = platform::withSeparator(program.BackupPath);
        WriteIni(program, QStringLiteral("Main"), QStringLiteral("BackupPath"), program.BackupPath,
                 program.IniPath);
        // The default folder of a new installation is made by its first backup; a chosen one exists.
        if (answer == MsgAnswer::Yes)
            QDir().mkpath(platform::toLocalPath(program.BackupPath));

        for (const QString &name : DataFiles) {
            if (isFile(program.BackupPath + name))
                copyOver(program.BackupPath + name, program.BackupPath + bakName(name));
        }
        for (const QString &name : DataFiles) {
            if (isFile(program.DataPath + name))
                copyOver(program.DataPath + name, program.BackupPath + name);
        }
        program.ui->messageBox(QStringLiteral("Database backup complete.") + EmptyLine
                                   + QStringLiteral("The backup files (Quandrivol*.cdb) have been saved to:")
                                   + EmptyLine + program.BackupPath,
                               QStringLiteral("Backup Complete"), MsgButtons::OK, MsgIcon::None);
    } catch (...) {
        ShowError(program, QStringLiteral("backing up the databases"), AppError::current());
    }
}

void mnuRestore_Click(ProgramValues &program, MainCommands &main)
{
    const QString aborted = QStringLiteral("Restore Aborted");
    try {
        if (program.ui->messageBox(
                QStringLiteral(
                    "Do you wish to OVERWRITE your existing data with data from a previous backup?")
                    + EmptyLine
                    + QStringLiteral("All data on the PC and the handheld device will be replaced with data "
                                     "from the selected backup. "),
                QStringLiteral("Restore Previous Backup"), MsgButtons::YesNo, MsgIcon::None,
                MsgDefault::Second)
            != MsgAnswer::Yes)
            return;

        QString source = program.BackupPath;
        if (program.ui->messageBox(QStringLiteral("Do you want to restore from this location:") + EmptyLine
                                       + source,
                                   QStringLiteral("Restore Data Files"), MsgButtons::YesNo, MsgIcon::None)
            != MsgAnswer::Yes) {
            const QString folder
                = program.ui->getExistingDirectory(QStringLiteral("Select Backup Location"), source);
            if (folder.isEmpty()) {
                program.ui->messageBox(QStringLiteral("No directory was selected, restore aborted."), aborted,
                                       MsgButtons::OK, MsgIcon::None);
                return;
            }
            source = platform::withSeparator(folder);
        }

        if (!isFile(source + DataFiles[0])) {
            program.ui->messageBox(QStringLiteral("No backup files found, restore aborted."), aborted,
                                   MsgButtons::OK, MsgIcon::None);
            return;
        }
        // A file that would replace a data file with something the program cannot read stops the restore
        // before anything is overwritten.
        for (const QString &name : DataFiles) {
            if (!isFile(source + name))
                continue;
            const QString reason = unreadableReason(source + name, name);
            if (!reason.isEmpty()) {
                program.ui->messageBox(QStringLiteral("The backup file ") + source + name
                                           + QStringLiteral(" is not a data file this program can read.")
                                           + EmptyLine + reason + EmptyLine
                                           + QStringLiteral("Nothing has been restored."),
                                       aborted, MsgButtons::OK, MsgIcon::Exclamation);
                return;
            }
        }

        for (const QString &name : DataFiles) {
            if (isFile(source + name))
                copyOver(source + name, program.DataPath + name);
        }
        if (program.InstallType == QLatin1String("Palm")) {
            for (const QString &name : DataFiles)
                ConvertCdbToCdi(program.DataPath + name);
        }
        program.RestoreDone = true;

        const QString closing
            = QStringLiteral("Database restore complete. The PC software will now be closed.") + EmptyLine;
        if (program.InstallType == QLatin1String("Palm"))
            program.ui->messageBox(
                closing
                    + QStringLiteral(
                        "You must perform a hotsync operation in order to update the handheld data files.")
                    + EmptyLine + QStringLiteral("PLEASE HOTSYNC NOW."),
                QStringLiteral("Restore Complete"), MsgButtons::OK, MsgIcon::None);
        else if (program.InstallType == QLatin1String("WM"))
            program.ui->messageBox(closing
                                       + QStringLiteral("You must Transfer PC Data to Handheld in order to "
                                                        "update the handheld data files.")
                                       + EmptyLine + QStringLiteral("PLEASE TRANSFER NOW."),
                                   QStringLiteral("Restore Complete"), MsgButtons::OK, MsgIcon::None);
        main.closeMain();
    } catch (...) {
        ShowError(program, QStringLiteral("restoring data"), AppError::current());
    }
}
