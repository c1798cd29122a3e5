#include "ConfigRegistry.h"

#include "ErrorReport.h"
#include "FileHelpers.h"
#include "RegistryValues.h"

#include <QDir>

namespace {

QString withSeparator(QString folder)
{
    if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += QDir::separator();
    return folder;
}

// The data files and settings that a new data folder starts with.
void copyShippedFile(const ProgramValues &program, const QString &name)
{
    if (FileExists(program.DataPath + name) || !FileExists(program.AppPath + name))
        return;
    const int result = platform::copyFile(program.AppPath + name, program.DataPath + name, true);
    if (result != platform::FileResult::Success)
        throw AppError(ErrorNumber::PathFileAccessError,
                       QStringLiteral("Cannot copy %1 into %2: %3")
                           .arg(name, program.DataPath, platform::fileResultText(result)));
}

} // namespace

void config_registry(ProgramValues &program)
{
    try {
        program.DataPath = ReadRegistryValue(program, platform::RegRoot::CurrentUser, ProductRegistryKey,
                                             QStringLiteral("data_path"), QString())
                               .toString();
        if (program.DataPath.isEmpty())
            program.DataPath = withSeparator(GetSpecialFolder(platform::CSIDL_PERSONAL) + Product::Name);
        else
            program.DataPath = withSeparator(program.DataPath);
        const QString local = platform::toLocalPath(program.DataPath);
        if (!QDir().mkpath(local))
            throw AppError(ErrorNumber::PathNotFound,
                           QStringLiteral("Cannot create the folder ") + program.DataPath);
        program.InstallType = ReadRegistryValue(program, platform::RegRoot::CurrentUser, ProductRegistryKey,
                                                QStringLiteral("install_type"), QString())
                                  .toString();
        copyShippedFile(program, QStringLiteral("QuandrivolDB.cdb"));
        copyShippedFile(program, QStringLiteral("QuandrivolPrefs.cdb"));
        copyShippedFile(program, Product::Name.toLower() + QStringLiteral("plus.ini"));
    } catch (...) {
        throw ContextError(QStringLiteral("in config_registry"), AppError::current());
    }
}
