#include "CdiConversion.h"

#include "AppError.h"
#include "AtomicFile.h"
#include "CdbFormat.h"
#include "FileSystem.h"
#include "LoanBook.h"
#include "SyncStatus.h"

#include <QFileInfo>

void ConvertCdbToCdi(const QString &cdbPath)
{
    const QString localCdb = platform::toLocalPath(cdbPath);
    if (!QFileInfo(localCdb).isFile())
        return;
    QString cdiPath = cdbPath;
    if (cdiPath.endsWith(QLatin1String(".cdb"), Qt::CaseInsensitive))
        cdiPath.chop(4);
    cdiPath += QStringLiteral(".cdi");

    const QByteArray cdb = CdbFormat::readFile(localCdb, LoanBook::LargestFile());
    QByteArray cdi;
    cdi.reserve(cdb.size() + cdb.size() / 8);
    CdbFormat::forEachLine(QByteArrayView(cdb), [&cdi](QByteArrayView line) {
        if (line.startsWith('#') || line.size() < 11) {
            cdi += line.startsWith("#SYNCMODE") ? QByteArrayView("#SYNCMODE: MERGE") : line;
        } else if (line.size() < 17) {
            // Too short to carry an identity and a status: no record prefix to replace.
            cdi += line;
        } else {
            // The status runs to the next comma and is read as the tables read it: another text (no known
            // status, such as "0x00022") is a live record's and is replaced whole.
            qsizetype statusEnd = line.indexOf(',', 11);
            if (statusEnd < 0)
                statusEnd = line.size();
            const bool deleted = SyncStatus::isDeleted(QString::fromLatin1(line.sliced(11, statusEnd - 11)));
            cdi += "0x00000000,";
            cdi += deleted ? "0x0002" : "0x0000";
            cdi += line.sliced(statusEnd);
        }
        cdi += "\r\n";
        return true;
    });

    QString error;
    if (!platform::writeFileAtomically(platform::toLocalPath(cdiPath), cdi, &error, nullptr,
                                       platform::FileAccess::OwnerOnly))
        throw AppError(ErrorNumber::PathFileAccessError,
                       QStringLiteral("The merge file ") + cdiPath + QStringLiteral(" could not be written: ")
                           + error);
}
