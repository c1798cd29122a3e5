/*
 * Reads and writes single settings of a profile-format settings file through the platform profile
 * calls, and derives a few program values from them. ReadIni and WriteIni first ask
 * settingsFileProblem whether the file may be read whole, and a file that fails the check never
 * reaches the profile calls. Failures go to the user through report, which stays silent when no ui
 * is set, so every function still returns a value. ReadBackupPath and LoadSupportSettings are
 * built on ReadIni; they write to the log or into ProgramValues.
 */
#include "Settings.h"

#include "ErrorReport.h"
#include "FileSystem.h"
#include "PrivateProfile.h"
#include "UserServices.h"

#include <QFileInfo>

namespace {

// The buffer the settings are read with: one character of it holds the terminating NUL.
constexpr int kIniBufferSize = 255;

void report(ProgramValues &program, const QString &text, const QString &title, platform::MsgIcon icon)
{
    // With no ui set the message is dropped, and only the return value shows the failure.
    if (program.ui)
        program.ui->messageBox(text, title, platform::MsgButtons::OK, icon);
}

} // namespace

namespace {

const QString CrLf = QStringLiteral("\r\n");

// Why the settings file at path is not to be read whole, or empty: it is no regular file (a pipe would stop
// the program), or far longer than the record limit could fill. A missing file is no problem.
QString settingsFileProblem(const ProgramValues &program, const QString &path)
{
    const QString local = platform::toLocalPath(path);
    QString reason;
    // mayReadWhole checks the file against readLimit, which has no limit until the loan book sets
    // LargestFile; the reason text arrives in reason.
    if (!QFileInfo::exists(local) || platform::mayReadWhole(local, program.readLimit(), &reason))
        return QString();
    return QStringLiteral("the file ") + reason;
}

} // namespace

QString ReadIni(ProgramValues &program, const QString &section, const QString &key,
                const QString &defaultValue, const QString &path)
{
    try {
        if (const QString problem = settingsFileProblem(program, path); !problem.isEmpty()) {
            // Every setting read meets it again: the person is told once a run, and the defaults serve.
            const QString message = QStringLiteral("An error occurred while reading the INI file.") + CrLf
                + CrLf + path + QStringLiteral(": ") + problem + QLatin1Char('.');
            // FailuresTold holds the full message, path included, so a problem with a second file
            // is still told once on its own.
            if (!program.FailuresTold.contains(message)) {
                program.FailuresTold.append(message);
                WriteErrorLog(program, message);
                report(program, message, QStringLiteral("Error"), platform::MsgIcon::Exclamation);
            }
            return defaultValue;
        }
        QString value;
        // The value comes back cut to 254 characters: the buffer less its terminating NUL.
        platform::readProfileString(section, key, defaultValue, &value, kIniBufferSize, path);
        return value;
    } catch (...) {
        report(program, QStringLiteral("An error occurred while reading the INI file."),
               QStringLiteral("Error"), platform::MsgIcon::Exclamation);
        // After an exception the result is an empty text, not defaultValue.
        return QString();
    }
}

int WriteIni(ProgramValues &program, const QString &section, const QString &key, const QString &value,
             const QString &path)
{
    try {
        QString reason = settingsFileProblem(program, path);
        const int result
            = reason.isEmpty() ? platform::writeProfileString(section, key, value, path, &reason) : 0;
        // Any result other than 1 is reported; a failure that came with no reason reads "unknown
        // reason".
        if (result != 1)
            report(program,
                   QStringLiteral("An error occurred while writing to the ini file.") + CrLf + CrLf + path
                       + QStringLiteral(": ") + (reason.isEmpty() ? QStringLiteral("unknown reason") : reason)
                       + QLatin1Char('.'),
                   Product::AppTitle, platform::MsgIcon::None);
        return result;
    } catch (...) {
        report(program, QStringLiteral("An error occurred while writing to the INI file."),
               QStringLiteral("Error"), platform::MsgIcon::Exclamation);
        return 0;
    }
}

int WriteIni(ProgramValues &program, const QString &section,
             std::initializer_list<std::pair<QString, QString>> values, const QString &path)
{
    for (const auto &[key, value] : values) {
        // Stopping here leaves the later keys unwritten, so a run of failures shows only one
        // message.
        if (WriteIni(program, section, key, value, path) != 1)
            return 0;
    }
    return 1;
}

QString ReadBackupPath(ProgramValues &program, const QString &defaultFolder)
{
    const QString stored = ReadIni(program, QStringLiteral("Main"), QStringLiteral("BackupPath"),
                                   defaultFolder, program.IniPath);
    // The default is accepted as it is even if it is not absolute itself; only a stored text that
    // differs from it is checked.
    if (stored == defaultFolder || platform::isAbsoluteFolder(stored))
        return stored;
    WriteErrorLog(program,
                  QStringLiteral("The backup folder \"BackupPath=") + stored + QStringLiteral("\" in ")
                      + program.IniPath
                      + QStringLiteral(" is not an absolute path; the default backup folder ") + defaultFolder
                      + QStringLiteral(" is used."));
    return defaultFolder;
}

void LoadSupportSettings(ProgramValues &program)
{
    // With no settings file known, the defaults already in ProgramValues stay.
    if (program.IniPath.isEmpty())
        return;
    program.SupportWebSite = ReadIni(program, QStringLiteral("Main"), QStringLiteral("SupportWebSite"),
                                     Product::DefaultWebSite, program.IniPath);
    program.SupportEmail = ReadIni(program, QStringLiteral("Main"), QStringLiteral("SupportEmail"),
                                   Product::DefaultSupportEmail, program.IniPath);
}
