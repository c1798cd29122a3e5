#include "Settings.h"

#include "PrivateProfile.h"
#include "UserServices.h"

namespace {

// The buffer the settings are read with: one character of it holds the terminating NUL.
constexpr int kIniBufferSize = 255;

void report(ProgramValues &program, const QString &text, const QString &title, platform::MsgIcon icon)
{
    if (program.ui)
        program.ui->messageBox(text, title, platform::MsgButtons::OK, icon);
}

} // namespace

QString ReadIni(ProgramValues &program, const QString &section, const QString &key,
                const QString &defaultValue, const QString &path)
{
    try {
        QString value;
        platform::readProfileString(section, key, defaultValue, &value, kIniBufferSize, path);
        return value;
    } catch (...) {
        report(program, QStringLiteral("An error occurred while reading the INI file."),
               QStringLiteral("Error"), platform::MsgIcon::Exclamation);
        return QString();
    }
}

int WriteIni(ProgramValues &program, const QString &section, const QString &key, const QString &value,
             const QString &path)
{
    try {
        const int result = platform::writeProfileString(section, key, value, path);
        if (result != 1)
            report(program, QStringLiteral("An error occurred while writing to the ini file."),
                   Product::AppTitle, platform::MsgIcon::None);
        return result;
    } catch (...) {
        report(program, QStringLiteral("An error occurred while writing to the INI file."),
               QStringLiteral("Error"), platform::MsgIcon::Exclamation);
        return 0;
    }
}

void LoadSupportSettings(ProgramValues &program)
{
    if (program.IniPath.isEmpty())
        return;
    program.SupportWebSite = ReadIni(program, QStringLiteral("Main"), QStringLiteral("SupportWebSite"),
                                     Product::DefaultWebSite, program.IniPath);
    program.SupportEmail = ReadIni(program, QStringLiteral("Main"), QStringLiteral("SupportEmail"),
                                   Product::DefaultSupportEmail, program.IniPath);
}
