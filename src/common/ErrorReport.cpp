/*
 * Reports failures to the user and records them in the data folder's logs. ShowError builds the
 * core text from the context phrase and errorCodeLine, and WriteErrorLog logs that text with a
 * header to errorlog.txt. ShowError then adds the detail and the support contacts for the message
 * box, or for the diagnostic output when there is no UserServices. Both logs go through
 * appendToLog, which encodes to the code page after replacing the characters it cannot hold.
 */
#include "ErrorReport.h"

#include "AnsiCodec.h"
#include "FileSystem.h"
#include "UserServices.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QtDebug>

namespace {

const QString CrLf = QStringLiteral("\r\n");

// Logs are diagnostics: a character the code page cannot hold is written as its code, never dropped.
QByteArray encodeForLog(const QString &text)
{
    // Works one character at a time. An unencodable character becomes hex in upper case, padded to
    // four digits, so U+3A9 is written "<U+03A9>".
    QString safe;
    safe.reserve(text.size());
    for (const QChar ch : text) {
        if (platform::AnsiCodec::canEncode(QString(ch)))
            safe += ch;
        else
            safe += QStringLiteral("<U+%1>").arg(
                QString::number(ch.unicode(), 16).toUpper().rightJustified(4, u'0'));
    }
    // ok is not checked, because each character kept already passed canEncode.
    bool ok = false;
    return platform::AnsiCodec::encode(safe, &ok);
}

// The logs are never allowed to stop the program: a log that cannot be written is reported on the
// diagnostic output only.
void appendToLog(const ProgramValues &program, const QString &fileName, const QString &text)
{
    if (program.DataPath.isEmpty()) {
        qWarning("%s not written: the data folder is not known yet", qPrintable(fileName));
        return;
    }
    // Append mode keeps the earlier entries and creates the file when it is missing.
    QFile file(platform::toLocalPath(program.DataPath + fileName));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        qWarning("%s not written: %s", qPrintable(file.fileName()), qPrintable(file.errorString()));
        return;
    }
    file.write(encodeForLog(text));
    file.close();
    platform::restrictToOwner(file.fileName()); // the data folder's files are the user's alone
}

QString withoutTrailingSeparator(QString path)
{
    // Strips every trailing separator, so "/opt/app//" becomes "/opt/app".
    while (path.endsWith(QLatin1Char('\\')) || path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

} // namespace

QString errorCodeLine(const AppError &error)
{
    // A negative number's minus sign takes the blank's place. So 51 gives "ErrorCode =  51 (…)"
    // with two blanks, and -5 gives "ErrorCode = -5 (…)".
    const QString code = error.number() < 0 ? QString::number(error.number())
                                            : QLatin1Char(' ') + QString::number(error.number());
    return QStringLiteral("ErrorCode = ") + code + QStringLiteral(" (") + error.description()
        + QLatin1Char(')');
}

void ShowError(ProgramValues &program, const QString &context, const AppError &error, const QString &detail)
{
    const QString logText = QStringLiteral("An error occurred while ") + context + QLatin1Char('.') + CrLf
        + CrLf + errorCodeLine(error);
    // The log gets only the core text; the detail and the support lines go to the message alone.
    WriteErrorLog(program, logText);

    QString message = logText;
    if (!detail.isEmpty())
        message += CrLf + CrLf + detail;
    message += CrLf + CrLf + QStringLiteral("If you continue to get this error,") + CrLf
        + QStringLiteral("check ") + program.SupportWebSite + QStringLiteral(" for support on this product.")
        + CrLf + CrLf + QStringLiteral("If a solution cannot be found online,") + CrLf
        + QStringLiteral("then e-mail tech support at ") + program.SupportEmail + QLatin1Char('.');
    if (program.ui)
        program.ui->messageBox(message, QStringLiteral("Error"), platform::MsgButtons::OK,
                               platform::MsgIcon::None);
    else
        qWarning("%s", qPrintable(message));
}

void WriteErrorLog(const ProgramValues &program, const QString &errorText)
{
    const QDateTime now = QDateTime::currentDateTime();
    // A fixed English locale keeps the month abbreviation the same whatever the user's language.
    // The line reads month-day-year, two blanks, then 24-hour time.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    QString entry;
    entry += QStringLiteral("Application: ") + Product::Name + QStringLiteral(" Zuza") + CrLf;
    entry += QStringLiteral("Version: ") + Product::Version + CrLf;
    entry += QStringLiteral("Platform: ") + program.InstallType + CrLf;
    entry += QStringLiteral("Data Path: ") + program.DataPath + CrLf;
    entry += QStringLiteral("Program Path: ") + withoutTrailingSeparator(program.AppPath) + CrLf;
    entry += CrLf;
    entry += QStringLiteral("Error Date: ") + english.toString(now, QStringLiteral("MMM-dd-yyyy"))
        + QStringLiteral("  ") + english.toString(now, QStringLiteral("HH:mm")) + CrLf;
    entry += QStringLiteral("Error Information:") + CrLf;
    entry += errorText + CrLf;
    // A line of 35 dashes closes each entry, separating it from the next one appended.
    entry += QString(35, QLatin1Char('-')) + CrLf;
    appendToLog(program, QStringLiteral("errorlog.txt"), entry);
}

void WriteSetupLog(const ProgramValues &program, const QString &text)
{
    appendToLog(program, QStringLiteral("setuplog.txt"), text + CrLf);
}

void ShowError(ProgramValues &program, const ContextError &error)
{
    // Unpacks the context and detail the failure carries and reports it as the long form does.
    ShowError(program, error.context(), error, error.detail());
}
