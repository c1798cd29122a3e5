/*
 * Runs the two handheld transfer tools from the program folder, each after the person confirms.
 * Retrieve has its tool copy the handheld's data into DataPath, then ends the program through
 * MainCommands without saving. Transfer first saves through MainCommands, deletes any "*.cdi"
 * files left in DataPath, then has its tool send the "*.cdb" files. Both commands go through
 * runTool, which turns a missing tool, an unfinished run or a nonzero exit code into an AppError.
 * Each command catches every exception itself and reports it with ShowError, so a failure leaves
 * the program running.
 */
#include "HandheldTransfer.h"

#include "AppError.h"
#include "ErrorReport.h"
#include "FileSystem.h"
#include "MainCommands.h"
#include "Process.h"
#include "ProgramValues.h"
#include "UserServices.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>

using platform::MsgAnswer;
using platform::MsgButtons;
using platform::MsgDefault;
using platform::MsgIcon;

namespace {

const QString CrLf = QStringLiteral("\r\n");
// Both tools get this same creator id, after "-CreatorId" for the retrieve and after "-CreatorID"
// for the transfer.
const QString CreatorId = QStringLiteral("QVTR");

// Runs the tool in the program folder and lets the window repaint afterwards; a tool that is missing, did
// not run to its end or says it failed (an exit code other than 0) throws, naming the tool and why.
void runTool(const ProgramValues &program, const QString &tool,
             const QList<platform::CommandArgument> &arguments)
{
    // The tool's name is appended to AppPath as it stands, so AppPath must already end with a
    // separator.
    const QString path = program.AppPath + tool;
    if (!QFileInfo(platform::toLocalPath(path)).isFile())
        throw AppError(ErrorNumber::FileNotFound,
                       QStringLiteral("The transfer tool ") + path + QStringLiteral(" was not found."));
    const platform::RunResult result = platform::RunAndWait(platform::Command {path, arguments});
    // Pending repaints run after the blocking wait, but user input is excluded, so a click made
    // during the run cannot start another command before the result is checked.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Checked before the exit code, because a run that never started or ended abnormally has no
    // exit code worth reading.
    if (!result.started || !result.error.isEmpty())
        throw AppError(ErrorNumber::PathFileAccessError,
                       QStringLiteral("The transfer tool ") + path
                           + QStringLiteral(" did not run to its end: ") + result.error);
    if (result.exitCode != 0)
        throw AppError(ErrorNumber::PathFileAccessError,
                       QStringLiteral("The transfer tool ") + path
                           + QStringLiteral(" failed with the exit code ") + QString::number(result.exitCode)
                           + QLatin1Char('.'));
}

// Only one trailing separator is removed, so "C:\Data\" becomes "C:\Data", and a folder without
// one is returned unchanged.
QString withoutFinalSeparator(QString folder)
{
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        folder.chop(1);
    return folder;
}

} // namespace

void RetrieveFromHandheld(ProgramValues &program, MainCommands &main)
{
    const QString title = QStringLiteral("Retrieve Data from Handheld");
    try {
        {
            // The busy pointer lives only in this inner block, so it is gone before the restart
            // message appears.
            platform::BusyPointer busy(*program.ui);
            const MsgAnswer answer = program.ui->messageBox(
                QStringLiteral("This transfer will OVERWRITE the PC data.") + CrLf + CrLf
                    + QStringLiteral("Please make sure your handheld is connected to the PC."),
                title, MsgButtons::OKCancel, MsgIcon::None, MsgDefault::Second);
            if (answer != MsgAnswer::OK)
                return;

            const QString tool = QStringLiteral("ZELKppc2cdb.exe");
            runTool(program, tool,
                    {{QStringLiteral("-DestinationFolder")},
                     {withoutFinalSeparator(program.DataPath), true},
                     {QStringLiteral("-CreatorId")},
                     {CreatorId},
                     {QStringLiteral("-TransferAll")}});
        }
        // This is reached only when runTool did not throw, so a failed retrieve never sets
        // RetrieveDone.
        program.RetrieveDone = true;
        program.ui->messageBox(QStringLiteral("The data has been retrieved,") + CrLf + Product::AppTitle
                                   + QStringLiteral(" must be restarted.") + CrLf + CrLf
                                   + QStringLiteral("Click OK to close ") + Product::AppTitle,
                               title, MsgButtons::OK, MsgIcon::None);
        // The tables in memory still hold the data the tool has just replaced, so saving them
        // would write the old data back over the retrieved files.
        main.endWithoutSaving();
    } catch (...) {
        // Any exception lands here, from the tool or from the message boxes, and the program then
        // goes on.
        ShowError(program, QStringLiteral("retrieving data from the handheld"), AppError::current());
    }
}

void TransferToHandheld(ProgramValues &program, MainCommands &main)
{
    try {
        const MsgAnswer answer = program.ui->messageBox(
            QStringLiteral("This transfer will OVERWRITE the HANDHELD data.") + CrLf + CrLf
                + QStringLiteral("Please make sure your handheld is connected to the PC.") + CrLf + CrLf
                + QStringLiteral("Also, make sure ") + Product::AppTitle
                + QStringLiteral(" is closed on the handheld."),
            QStringLiteral("Transfer Data to Handheld"), MsgButtons::OKCancel, MsgIcon::None,
            MsgDefault::Second);
        if (answer != MsgAnswer::OK)
            return;
        // The handheld's data would be replaced by what the files held before the unsaved changes.
        if (!main.saveAll())
            return;

        // The busy pointer is created after the question and the save, so it does not cover their
        // dialogs, and it stays until the function returns or throws.
        platform::BusyPointer busy(*program.ui);
        // Merge files of an earlier transfer would be sent again; hidden ones too.
        const QDir data(platform::toLocalPath(program.DataPath));
        // Hidden and System are named because entryList leaves such files out by default.
        const QStringList stale
            = data.entryList({QStringLiteral("*.cdi")}, QDir::Files | QDir::Hidden | QDir::System);
        for (const QString &name : stale) {
            // The first file that cannot be deleted throws, so the tool is not run at all.
            const int result = platform::deleteFile(program.DataPath + name);
            if (result != platform::FileResult::Success)
                throw AppError(ErrorNumber::PermissionDenied,
                               QStringLiteral("The old transfer file ") + program.DataPath + name
                                   + QStringLiteral(" could not be deleted: ")
                                   + platform::fileResultText(result));
        }

        const QString tool = QStringLiteral("ZELKcdi2ppc.exe");
        runTool(program, tool,
                {{QStringLiteral("-DbFile")},
                 {program.DataPath + QStringLiteral("*.cdb"), true},
                 {QStringLiteral("-CreatorID")},
                 {CreatorId}});
    } catch (...) {
        // A failed deletion, a missing tool and a failed run all end here, with nothing more sent.
        ShowError(program, QStringLiteral("transferring data to the handheld"), AppError::current());
    }
}
