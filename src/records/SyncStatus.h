#pragma once

#include <QString>

// The synchronization status of every record of both tables, as the handheld synchronization reads it.
namespace SyncStatus {
inline const QString StatusUnchanged = QStringLiteral("0x0000"); // as last synchronized
inline const QString StatusDeleted = QStringLiteral("0x0002"); // kept, hidden, so the handheld deletes it too
inline const QString StatusModified = QStringLiteral("0x0004"); // changed on the PC
inline const QString StatusAdded = QStringLiteral("0x0008"); // created on the PC, never synchronized
// How every part of the program reads a status, as the loader takes it: the value itself, blanks around it
// aside. Any other text (such as "0x00022") is no known status, and its record is live.
inline bool isDeleted(QStringView status)
{
    return status.trimmed() == StatusDeleted;
}
inline bool isAdded(QStringView status)
{
    return status.trimmed() == StatusAdded;
}
// The identity of a record created on the PC until a synchronization assigns one.
inline const QString NewRecordId = QStringLiteral("0x00000000");
} // namespace SyncStatus

// The criterion of every view the user sees: deleted records stay in the table but are hidden.
inline const QString ListFilter = QStringLiteral("STATUS <> '0x0002'");
