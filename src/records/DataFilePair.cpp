/*
 * Carries out the staged replacement of the data files and the start-up repair after a killed one.
 * replace writes each new file under its StagedSuffix name, then the marker listing them, and only
 * then renames old files aside and staged files into place. recover reads the same marker through
 * markedNames to tell how far a killed run got. Every name is joined directly to folder, so folder
 * must end with a separator. The folder is synced after the marker and after the renames, so the
 * order of these steps also holds on disk.
 */
#include "DataFilePair.h"

#include "AppError.h"
#include "AtomicFile.h"
#include "FileSystem.h"
#include "LoanBook.h"
#include "ProgramValues.h"
#include "ScenarioExtras.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <filesystem>
#include <system_error>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <unistd.h>
#endif

namespace DataFilePair {

namespace {

const QString CrLf = QStringLiteral("\r\n");

// On Windows the path reaches the filesystem library as wide characters; elsewhere it is passed as
// bytes in QFile's file-name encoding, so a name outside ASCII opens the same file Qt would.
std::filesystem::path fsPath(const QString &path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(platform::toLocalPath(path).toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(platform::toLocalPath(path)).toStdString());
#endif
}

bool exists(const QString &path)
{
    return platform::fileStamp(path).exists;
}

// The renames reach the disk before the next step counts on them.
void syncFolder(const QString &folder)
{
#ifndef Q_OS_WIN
    // Opening the folder itself and fsyncing it makes its entries (renames, the new or removed
    // marker) durable; a folder that cannot be opened is skipped without error.
    const int fd
        = ::open(QFile::encodeName(platform::toLocalPath(folder)).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(folder);
#endif
}

// Renames from over to (which may exist); AppError naming both when the system refuses.
void renameOver(const QString &from, const QString &to)
{
    std::error_code failure;
    // The error_code overload reports a failure instead of throwing, so it can be rethrown as
    // AppError naming both paths; an existing target file is replaced.
    std::filesystem::rename(fsPath(from), fsPath(to), failure);
    if (failure)
        throw AppError(ErrorNumber::PathFileAccessError,
                       QStringLiteral("%1 could not be renamed to %2: %3")
                           .arg(from, to, QString::fromLocal8Bit(failure.message())));
}

void removeFile(const QString &path)
{
    // Every error is ignored, a missing file included: callers use this for cleanup, where an
    // absent file is the wanted result.
    std::error_code ignored;
    std::filesystem::remove(fsPath(path), ignored);
}

QStringList markedNames(const QString &marker)
{
    // A marker that is no regular file (a pipe would stop the start-up) or too long is none of ours.
    QByteArray bytes;
    if (!platform::readRegularFile(platform::toLocalPath(marker), LoanBook::LargestFile(), &bytes))
        return {};
    QStringList names;
    // The marker is split on LF only; trimmed() also drops a trailing CR, so "QuandrivolDB.cdb\r"
    // still reads as "QuandrivolDB.cdb".
    for (const QByteArray &line : bytes.split('\n')) {
        const QString name = QString::fromUtf8(line.trimmed());
        // Only the data files' own names: the marker names nothing else in the folder.
        if (!name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
            && (name.endsWith(QLatin1String(".cdb")) || name == ScenarioExtras::FileName))
            names << name;
    }
    return names;
}

// The files the program rewrites whole in the data folder (their temporaries: see writeFileAtomically).
QStringList ownFiles()
{
    // The marker and the staged names are listed too, because they are also written atomically and
    // can leave temporaries of their own.
    QStringList names {QStringLiteral("QuandrivolDB.cdb"),
                       QStringLiteral("QuandrivolPrefs.cdb"),
                       Product::Name.toLower() + QStringLiteral("plus.ini"),
                       QStringLiteral("report.rtf"),
                       QStringLiteral("errorlog.txt"),
                       QStringLiteral("setuplog.txt"),
                       ScenarioExtras::FileName,
                       MarkerName};
    for (const QString &name : {QStringLiteral("QuandrivolDB.cdb"), QStringLiteral("QuandrivolPrefs.cdb"),
                                ScenarioExtras::FileName})
        names << name + StagedSuffix;
    return names;
}

int removeLeftoverTemporaries(const QString &folder)
{
    QStringList patterns;
    for (const QString &name : ownFiles())
        patterns << QRegularExpression::escape(name);
    // Built once, on the first call. Each name is escaped so that its dots match only dots; a
    // match is a listed name, then TemporaryInfix, then exactly six letters or digits.
    static const QRegularExpression temporary(
        QStringLiteral("^(%1)%2[A-Za-z0-9]{6}$")
            .arg(patterns.join(u'|'), QRegularExpression::escape(platform::TemporaryInfix)));
    const QDir dir(platform::toLocalPath(folder));
    int removed = 0;
    // Hidden and system entries are listed too, so a temporary is found whatever attributes it
    // carries.
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (temporary.match(name).hasMatch()) {
            removeFile(folder + name);
            ++removed;
        }
    }
    return removed;
}

} // namespace

void replace(const QString &folder, const QList<NewFile> &files,
             const std::function<void(Step step, const QString &name)> &progress)
{
    const auto done = [&progress](Step step, const QString &name) {
        if (progress)
            progress(step, name);
    };
    const QString marker = folder + MarkerName;
    // A read-only data file is not replaced (as on Windows, where its attribute forbids it).
    for (const NewFile &file : files) {
        if (platform::isReadOnly(folder + file.name))
            throw AppError(ErrorNumber::PermissionDenied,
                           QStringLiteral("%1 is read-only: it cannot be replaced.").arg(folder + file.name));
    }
    QStringList names;
    for (const NewFile &file : files) {
        QString error;
        const QString staged = folder + file.name + StagedSuffix;
        if (!platform::writeFileAtomically(staged, file.contents, &error, nullptr,
                                           platform::FileAccess::OwnerOnly)) {
            // The staged name of every file is removed, not only those written so far; removeFile
            // ignores the ones that do not exist.
            for (const NewFile &written : files)
                removeFile(folder + written.name + StagedSuffix);
            throw AppError(ErrorNumber::PathFileAccessError,
                           QStringLiteral("%1 could not be written: %2").arg(staged, error));
        }
        names << file.name;
        done(Step::Staged, file.name);
    }
    QString error;
    // One name per line, each ending in LF, in UTF-8: the form markedNames reads back.
    if (!platform::writeFileAtomically(marker, (names.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8(),
                                       &error, nullptr, platform::FileAccess::OwnerOnly)) {
        // Without a marker nothing is decided, so the staged files go and the old pair stays in
        // use.
        for (const QString &name : names)
            removeFile(folder + name + StagedSuffix);
        throw AppError(ErrorNumber::PathFileAccessError,
                       QStringLiteral("%1 could not be written: %2").arg(marker, error));
    }
    // Makes the staged files and the marker durable before any data file is renamed; otherwise a
    // crash could leave renamed files and no marker for recover to find.
    syncFolder(folder);
    done(Step::Decided, QString());
    for (const QString &name : names) {
        // A data file that does not exist yet is created by the rename alone. An existing one is
        // kept under PreviousSuffix, over any copy kept earlier. A throw here leaves the marker
        // for recover.
        if (exists(folder + name)) {
            renameOver(folder + name, folder + name + PreviousSuffix);
            done(Step::KeptOld, name);
        }
        renameOver(folder + name + StagedSuffix, folder + name);
        done(Step::Replaced, name);
    }
    // The renames are synced before the marker goes, so the marker never disappears while a rename
    // is still only in memory.
    syncFolder(folder);
    removeFile(marker);
    syncFolder(folder);
}

QString recover(const QString &folder)
{
    QString notice;
    const QString marker = folder + MarkerName;
    if (exists(marker)) {
        // Decided but not done: the new files are whole; put the rest of them in place.
        for (const QString &name : markedNames(marker)) {
            const QString staged = folder + name + StagedSuffix;
            if (!exists(staged))
                continue;
            if (exists(folder + name))
                renameOver(folder + name, folder + name + PreviousSuffix);
            renameOver(staged, folder + name);
        }
        syncFolder(folder);
        removeFile(marker);
        notice = QStringLiteral("The last restore of the data files was interrupted. It has been completed "
                                "now: the data files are the ones of the backup.")
            + CrLf + CrLf + QStringLiteral("The data files it replaced are kept in ") + folder
            + QStringLiteral(" with the ending ") + PreviousSuffix + QStringLiteral(" until the next start.");
    } else {
        // Never decided: the data files are still the old pair.
        bool undone = false;
        const QDir dir(platform::toLocalPath(folder));
        // Every file ending in StagedSuffix goes, whatever its data file. The notice is given only
        // when at least one was found.
        for (const QString &name :
             dir.entryList({QLatin1Char('*') + StagedSuffix}, QDir::Files | QDir::Hidden)) {
            removeFile(folder + name);
            undone = true;
        }
        if (undone)
            notice = QStringLiteral("The last restore of the data files was interrupted before it replaced "
                                    "anything. The data files are as they were before it; restore the backup "
                                    "again if you still want it.");
    }
    // Runs whether or not a replacement was pending.
    removeLeftoverTemporaries(folder);
    return notice;
}

void forgetPrevious(const QString &folder)
{
    // While a marker exists, the kept files may still belong to an unfinished replacement, so
    // nothing is removed.
    if (exists(folder + MarkerName))
        return;
    const QDir dir(platform::toLocalPath(folder));
    // Every file ending in PreviousSuffix goes, not only those of the two data files.
    for (const QString &name : dir.entryList({QLatin1Char('*') + PreviousSuffix}, QDir::Files | QDir::Hidden))
        removeFile(folder + name);
}

} // namespace DataFilePair
