#include "BackupRestore.h"

#include "AppError.h"
#include "CdbFormat.h"
#include "CdiConversion.h"
#include "DataFilePair.h"
#include "ErrorReport.h"
#include "FileSystem.h"
#include "LoanBook.h"
#include "MainCommands.h"
#include "ProgramValues.h"
#include "ScenarioExtras.h"
#include "Settings.h"
#include "UserServices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

using platform::MsgAnswer;
using platform::MsgButtons;
using platform::MsgDefault;
using platform::MsgIcon;

namespace {

const QString CrLf = QStringLiteral("\r\n");
const QString EmptyLine = CrLf + CrLf;

// The data files, in the order they are handled.
const QString DataFiles[] = {QStringLiteral("QuandrivolDB.cdb"), QStringLiteral("QuandrivolPrefs.cdb")};

// The files a backup holds: the data files, then the extra payments of the scenarios (the program's own
// file beside them).
const QString BackupFiles[] = {DataFiles[0], DataFiles[1], ScenarioExtras::FileName};

QString bakName(QString name)
{
    name.truncate(name.lastIndexOf(QLatin1Char('.')));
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

// A backup file read whole, or why it cannot take the place of a data file: it must be the program's own
// kind of file, complete: a header with the field and record counts, as many record lines as the header
// counts, each with the header's number of values, and a line end after the last line. LF line ends are
// taken as well as CR LF.
struct BackupFile
{
    QByteArray bytes;
    QString problem;
};

BackupFile readBackup(const QString &path, const QString &name)
{
    BackupFile backup;
    // A file that is no regular one, or far longer than the record limit can fill, is refused unread.
    try {
        backup.bytes = CdbFormat::readFile(platform::toLocalPath(path), LoanBook::LargestFile());
    } catch (const AppError &error) {
        backup.problem = error.description();
        return backup;
    }
    const QByteArray &bytes = backup.bytes;
    if (bytes.isEmpty()) {
        backup.problem = QStringLiteral("The file is empty.");
        return backup;
    }
    const bool loans = name == DataFiles[0];
    int fieldCount = -1;
    int recordCount = -1;
    QString types;
    int records = 0;
    int lineNumber = 0;
    bool inHeader = true;
    bool headerSeen = false;
    QString badLine;
    QRegularExpression record;
    CdbFormat::forEachLine(QByteArrayView(bytes), [&](QByteArrayView line) {
        ++lineNumber;
        if (line.trimmed().isEmpty())
            return true;
        if (inHeader && line.startsWith('#')) {
            headerSeen = true;
            const QByteArray text = line.toByteArray();
            if (text.startsWith("#FLDCNT:"))
                fieldCount = text.mid(8).trimmed().toInt();
            else if (text.startsWith("#RECCNT:"))
                recordCount = text.mid(8).trimmed().toInt();
            else if (text.startsWith("#FLDNUM:")) {
                const qsizetype at = text.indexOf("TYPE:");
                if (at > 0 && at + 5 < text.size())
                    types += QLatin1Char(text.at(at + 5));
            }
            return true;
        }
        if (inHeader) {
            inHeader = false;
            if (!headerSeen || fieldCount <= 0 || recordCount < 0)
                return false;
            if (types.size() != fieldCount)
                types = loans ? QString(fieldCount, QLatin1Char('S')) : QStringLiteral("SSSSNNN");
            // REC_ID and STATUS bare, then a value per field: text in double quotes (a loan's quotes
            // doubled inside), numbers bare.
            QString pattern = QStringLiteral("^[^,]*,[^,]*");
            const QString quoted = loans ? QStringLiteral(",\"(?:[^\"]|\"\")*\"") : QStringLiteral(",\".*\"");
            for (const QChar type : types)
                pattern += type == QLatin1Char('N') ? QStringLiteral(",[^,\"]*") : quoted;
            record.setPattern(pattern + QLatin1Char('$'));
        }
        ++records;
        if (badLine.isEmpty() && !record.match(QString::fromLatin1(line)).hasMatch())
            badLine = QStringLiteral("Line %1 is not a whole record of %2 fields.")
                          .arg(lineNumber)
                          .arg(fieldCount);
        return true;
    });
    if (!headerSeen)
        backup.problem = QStringLiteral("The file does not begin with a header line.");
    else if (fieldCount <= 0 || recordCount < 0)
        backup.problem = QStringLiteral("Its header does not give the number of fields and of records.");
    else if (!bytes.endsWith('\n') && !bytes.endsWith('\r'))
        backup.problem = QStringLiteral("The file ends in the middle of a line: it was cut short.");
    else if (!badLine.isEmpty())
        backup.problem = badLine;
    else if (records != recordCount)
        backup.problem
            = QStringLiteral("Its header counts %1 records, but it holds %2.").arg(recordCount).arg(records);
    return backup;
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

        for (const QString &name : BackupFiles) {
            if (isFile(program.BackupPath + name))
                copyOver(program.BackupPath + name, program.BackupPath + bakName(name));
        }
        for (const QString &name : BackupFiles) {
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
        // Both backup files are read whole and checked before anything is replaced: a damaged or cut one
        // stops the restore with nothing changed.
        QList<DataFilePair::NewFile> files;
        for (const QString &name : DataFiles) {
            if (!isFile(source + name))
                continue;
            BackupFile backup = readBackup(source + name, name);
            if (!backup.problem.isEmpty()) {
                program.ui->messageBox(QStringLiteral("The backup file ") + source + name
                                           + QStringLiteral(" is not a data file this program can read.")
                                           + EmptyLine + backup.problem + EmptyLine
                                           + QStringLiteral("Nothing has been restored."),
                                       aborted, MsgButtons::OK, MsgIcon::Exclamation);
                return;
            }
            files.append({name, std::move(backup.bytes)});
        }
        // The scenarios' extra payments come back with them; a backup without any (an older one) leaves the
        // restored scenarios without extras rather than with the ones of the scenarios replaced.
        QByteArray extras = ScenarioExtras::toBytes({});
        if (isFile(source + ScenarioExtras::FileName)) {
            QString problem;
            ScenarioExtras::ByKey read;
            QByteArray bytes;
            QString reason;
            // An extra payments file is far smaller than the data files' limit.
            if (!platform::readRegularFile(platform::toLocalPath(source + ScenarioExtras::FileName),
                                           LoanBook::LargestFile(), &bytes, &reason))
                problem = QStringLiteral("The file ") + reason + QLatin1Char('.');
            else if (ScenarioExtras::fromBytes(bytes, read, &problem))
                extras = ScenarioExtras::toBytes(read);
            if (!problem.isEmpty()) {
                program.ui->messageBox(QStringLiteral("The backup file ") + source + ScenarioExtras::FileName
                                           + QStringLiteral(" is not an extra payments file this program can "
                                                            "read.")
                                           + EmptyLine + problem + EmptyLine
                                           + QStringLiteral("Nothing has been restored."),
                                       aborted, MsgButtons::OK, MsgIcon::Exclamation);
                return;
            }
        }
        if (isFile(source + ScenarioExtras::FileName) || isFile(program.DataPath + ScenarioExtras::FileName))
            files.append({ScenarioExtras::FileName, extras});

        // The pair is replaced so that a kill leaves the old pair or the new one; from the moment it is
        // decided, the tables are older than the files and are never written again.
        DataFilePair::replace(program.DataPath, files, [&program](DataFilePair::Step step, const QString &) {
            if (step == DataFilePair::Step::Decided)
                program.RestoreDone = true;
        });
        if (program.InstallType == QLatin1String("Palm")) {
            for (const QString &name : DataFiles)
                ConvertCdbToCdi(program.DataPath + name);
        }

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
        // Once decided, the restore is finished by the next start: the program must not go on with its old
        // tables.
        if (program.RestoreDone)
            main.closeMain();
    }
}
