#include "CdbTable.h"

#include "AppError.h"
#include "AtomicFile.h"
#include "CdbFormat.h"
#include "CdbHeader.h"
#include "Recordset.h"

#include <algorithm>

namespace CdbTable {

void refuseWhatTheFileCannotCarry(Recordset &records, std::function<CdbFormat::Slot(int column)> slotOf)
{
    records.setValueCheck([&records, slotOf = std::move(slotOf)](int column, QStringView text) {
        const QString problem = CdbFormat::slotProblem(slotOf(column), text);
        return problem.isEmpty() ? problem
                                 : QStringLiteral("The %1 cannot be saved because it %2.")
                                       .arg(records.fieldCaption(column), problem);
    });
}

void addRecord(Recordset &records, const CdbFormat::RecordLine &values)
{
    records.addNew();
    const int columns = std::min(records.fieldCount(), int(values.size()));
    for (int column = 0; column < columns; ++column) {
        QStringView value = values.value(column);
        if (value.isEmpty())
            continue;
        const bool isText = records.fieldType(column) != Recordset::FieldType::Single;
        if (isText && value.size() > records.fieldSize(column)) {
            value.truncate(records.fieldSize(column));
            if (value.endsWith(u'\r'))
                value.chop(1);
        }
        try {
            records.setText(column, value);
        } catch (const AppError &) {
            // Refused: the value stays unset.
        }
    }
    records.update();
    records.moveFirst();
}

QString loadFailureDetail(const QString &fileName)
{
    return QStringLiteral(
               "If this is a new install, try synchronizing your handheld again. Also, you may need the "
               "MDAC update from our support page.\r\n\r\nFilename = ")
        + fileName;
}

bool save(Recordset &records, const QString &fileName, const QString &path, const QString &fieldTypes,
          QChar typeLetter, const LineWriter &writeLine, QString *error)
{
    const QString filter = records.filter();
    QString reason;
    try {
        records.setFilter(QString());
        const int count = records.recordCount();
        QString text = CdbHeader::headerForFile(path, count, fieldTypes, typeLetter);
        text += QLatin1String("\r\n");
        text.reserve(text.size() + qsizetype(count) * 320);
        if (count > 0) {
            records.moveFirst();
            while (!records.eof()) {
                writeLine(text, records);
                records.moveNext();
            }
        }
        if (!platform::writeFileAtomically(path, CdbFormat::encode(text), &reason) && reason.isEmpty())
            reason = QStringLiteral("the file could not be written");
    } catch (...) {
        reason = AppError::current().description();
    }
    if (records.isOpen())
        records.setFilter(filter);
    if (reason.isEmpty())
        return true;
    if (error) {
        if (!error->isEmpty())
            *error += QLatin1String("\r\n");
        *error += QStringLiteral("%1 was not saved: %2").arg(fileName, reason);
    }
    return false;
}

} // namespace CdbTable
