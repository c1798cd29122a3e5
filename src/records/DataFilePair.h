#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Replacing the two data files together (a restore) so that a program killed at any moment leaves either the
// old pair or the new one, never one of each:
// 1. each new file is written whole beside its data file, as <name> + StagedSuffix;
// 2. the list of files to replace is written (the marker): from here on the replacement is decided;
// 3. each data file is kept as <name> + PreviousSuffix and the new one takes its name;
// 4. the marker goes.
// The start-up (recover) finishes a replacement that has its marker and removes the new files of one that
// never got it. The replaced pair stays beside the data files until the next successful start, so that a
// restore can be undone by hand.
namespace DataFilePair {

inline const QString StagedSuffix = QStringLiteral(".restoring");
inline const QString PreviousSuffix = QStringLiteral(".before-restore");
inline const QString MarkerName = QStringLiteral("QuandrivolRestore.pending");

struct NewFile
{
    QString name; // the data file's name in the folder ("QuandrivolDB.cdb")
    QByteArray contents;
};

// The steps of a replacement, as progress reports them.
enum class Step {
    Staged, // a new file is written beside its data file (name)
    Decided, // the marker is written: from here on the next start-up finishes the replacement
    KeptOld, // a data file was renamed to its PreviousSuffix name (name)
    Replaced, // a new file took its data file's name (name)
};

// Replaces the named data files of folder (ending with a separator) by the contents given. Throws AppError
// naming the file and the reason when a step fails. progress, when given, is called after each step; after
// Decided a failure leaves the replacement for the next start-up to finish.
void replace(const QString &folder, const QList<NewFile> &files,
             const std::function<void(Step step, const QString &name)> &progress = {});

// At start-up, before the data files are read: finishes or undoes a replacement a killed program left half
// done, and removes the temporary files that the program's own atomic writes of the data folder's files
// left behind. Returns what the person should be told (empty when there was nothing to do).
QString recover(const QString &folder);

// After a successful start: the pair kept by the last replacement goes.
void forgetPrevious(const QString &folder);

} // namespace DataFilePair
