/*
 * Handles the file steps both delimited exports share. It checks that a delimiter can be written
 * as ANSI, asks before replacing a file, and checks the target before anything is computed. The
 * export is then written atomically. A file that cannot be created gets the same "File Open Error"
 * box and a false return; other write failures throw AppError.
 */
#include "ExportFile.h"

#include "AnsiCodec.h"
#include "AppError.h"
#include "AtomicFile.h"
#include "FileSystem.h"
#include "UserServices.h"

#include <QFileInfo>

using platform::MsgAnswer;
using platform::MsgButtons;
using platform::MsgIcon;

namespace {

void cannotCreate(platform::UserServices &services)
{
    services.messageBox(
        QStringLiteral("The filename could not be created.  Please make sure the filename is valid."),
        QStringLiteral("File Open Error"), MsgButtons::OK, MsgIcon::Exclamation);
}

} // namespace

bool refuseDelimiter(platform::UserServices &services, const QString &delimiter)
{
    // It goes into the settings file and the export, both ANSI text.
    QChar bad;
    // canEncode fills bad with a character it cannot encode, and the message names that character.
    if (platform::AnsiCodec::canEncode(delimiter, &bad))
        return false;
    services.messageBox(platform::AnsiCodec::unencodableMessage(bad) + QStringLiteral("\r\n\r\n")
                            + QStringLiteral("Please choose another field delimiter."),
                        QStringLiteral("Invalid Delimiter"), MsgButtons::OK, MsgIcon::Exclamation);
    return true;
}

bool mayReplace(platform::UserServices &services, const QString &path)
{
    // A missing path skips the question. The second button, No, is the default, so Enter declines.
    return !platform::pathExists(path)
        || services.messageBox(
               QStringLiteral("The filename already exists.  Would you like to overwrite the current file?"),
               QStringLiteral("File Exists"), MsgButtons::YesNo, MsgIcon::Question,
               platform::MsgDefault::Second)
        == MsgAnswer::Yes;
}

bool checkExportFile(platform::UserServices &services, const QString &path)
{
    const QFileInfo file(platform::toLocalPath(path));
    const QFileInfo folder(file.absolutePath());
    // A directory at the path, a read-only existing file, or a folder that is missing or not
    // writable all count as uncreatable.
    if (file.isDir() || (file.exists() && platform::isReadOnly(path)) || !folder.isDir()
        || !folder.isWritable()) {
        cannotCreate(services);
        return false;
    }
    return true;
}

bool writeExportFile(platform::UserServices &services, const QString &path, const QByteArray &bytes)
{
    QString reason;
    platform::WriteFailure failure = platform::WriteFailure::None;
    if (platform::writeFileAtomically(platform::toLocalPath(path), bytes, &reason, &failure))
        return true;
    // Only a create failure is shown to the user; every other write failure throws.
    if (failure != platform::WriteFailure::Create)
        throw AppError(ErrorNumber::PathFileAccessError, reason);
    cannotCreate(services);
    return false;
}
