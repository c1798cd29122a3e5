#include "CdbTable.h"

#include "AppError.h"
#include "AtomicFile.h"
#include "CdbFormat.h"
#include "CdbHeader.h"
#include "Recordset.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cstring>
#include <span>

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

namespace {

// A value as the log shows it: quoted, and shortened when long.
QString shown(QStringView value)
{
    constexpr qsizetype Longest = 60;
    return QLatin1Char('"')
        + (value.size() > Longest ? value.first(Longest).toString() + QStringLiteral("...")
                                  : value.toString())
        + QLatin1Char('"');
}

} // namespace

LoadReport::LoadReport(const QString &fileName)
    : m_fileName(fileName)
{
}

void LoadReport::add(int line, int value, const QString &column, const QString &what)
{
    ++m_count;
    if (m_lines.size() >= MaxLines)
        return;
    m_lines.append(
        value < 0
            ? QStringLiteral("Line %1: %2.").arg(line).arg(what)
            : QStringLiteral("Line %1, column %2 (%3): %4.").arg(line).arg(value + 1).arg(column, what));
}

QString LoadReport::text() const
{
    QString text = QStringLiteral("Values of %1 were not loaded as the file holds them:").arg(m_fileName);
    for (const QString &line : m_lines)
        text += QLatin1String("\r\n") + line;
    if (m_count > m_lines.size())
        text += QStringLiteral("\r\n... and %1 more.").arg(m_count - m_lines.size());
    return text;
}

void addRecord(Recordset &records, const CdbFormat::RecordLine &values, LoadReport *report, int secretColumn)
{
    // The log names a secret value, never shows it.
    const auto show = [secretColumn](int column, QStringView value) {
        return column == secretColumn ? QStringLiteral("The password") : shown(value);
    };
    records.addNew();
    const int columns = std::min(records.fieldCount(), int(values.size()));
    const int line = values.lineNumber();
    QVarLengthArray<QStringView, 32> texts(columns);
    std::fill(texts.begin(), texts.end(), QStringView()); // a view is not constructed by the array
    QVarLengthArray<int, 4> numbers;
    for (int column = 0; column < columns; ++column) {
        QStringView value = values.value(column);
        if (value.isEmpty())
            continue;
        if (column <= 1) {
            // The grammar's two bare values, REC_ID and STATUS.
            const CdbFormat::Slot slot = column == 0 ? CdbFormat::Slot::RecordId : CdbFormat::Slot::Status;
            bool valid = true;
            value = CdbFormat::takeAsRead(slot, value, &valid);
            if (!valid && report)
                report->add(
                    line, column, records.fieldName(column),
                    QStringLiteral("%1 is not a valid %2; kept as it is")
                        .arg(shown(value),
                             column == 0 ? QStringLiteral("record identity") : QStringLiteral("status")));
        }
        if (records.fieldType(column) == Recordset::FieldType::Single) {
            numbers.append(column);
            texts[column] = value;
            continue;
        }
        if (value.size() > records.fieldSize(column)) {
            if (report)
                report->add(line, column, records.fieldName(column),
                            QStringLiteral("%1 cut to %2 characters")
                                .arg(show(column, value), QString::number(records.fieldSize(column))));
            value.truncate(records.fieldSize(column));
            if (value.endsWith(u'\r'))
                value.chop(1);
            // A value as the file gives it reads back as it was; a cut one may not (it may end in ",): it
            // goes through the table's check.
            const QString problem = records.valueProblem(column, value.toString());
            if (!problem.isEmpty()) {
                if (report)
                    report->add(line, column, records.fieldName(column),
                                column == secretColumn
                                    ? QStringLiteral("The password not loaded: the table refused it")
                                    : QStringLiteral("%1 not loaded: %2").arg(shown(value), problem));
                continue;
            }
        }
        texts[column] = value;
    }
    records.setLoadedTexts(std::span<const QStringView>(texts.data(), size_t(texts.size())));
    for (const int column : numbers) {
        try {
            records.setText(column, texts[column]);
        } catch (const AppError &) {
            // A number the column cannot hold is written back as it came, unless the program sets it.
            records.keepNumberText(column, texts[column]);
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
          QChar typeLetter, const LineWriter &writeLine, QString *error, size_t *writtenHash)
{
    const QString filter = records.filter();
    QString reason;
    try {
        // The preferences hold the password: data files are the user's alone.
        platform::AtomicFileWriter file(path, platform::FileAccess::OwnerOnly);
        records.setFilter(QString());
        const int count = records.recordCount();
        QByteArray bytes = CdbFormat::encode(CdbHeader::headerForFile(path, count, fieldTypes, typeLetter)
                                             + QLatin1String("\r\n"));
        // The lines go to the file a block at a time, while the block is still in the cache; the file is
        // never held whole. A value the file cannot carry stops the write, and the old file stays. The
        // blocks are the content hash's, so the hash is taken as they go.
        constexpr qsizetype BlockSize = CdbFormat::ContentBlock;
        CdbFormat::ContentHash hash;
        bytes.reserve(BlockSize + 16 * 1024);
        const auto writeBlocks = [&](bool last) {
            qsizetype at = 0;
            bool written = true;
            while (written && (bytes.size() - at >= BlockSize || (last && at < bytes.size()))) {
                const QByteArrayView block(bytes.constData() + at, std::min(BlockSize, bytes.size() - at));
                written = file.write(block.data(), block.size());
                hash.add(block);
                at += block.size();
            }
            // What follows the last whole block begins the next one.
            std::memmove(bytes.data(), bytes.constData() + at, size_t(bytes.size() - at));
            bytes.truncate(bytes.size() - at);
            return written;
        };
        bool written = file.open();
        if (written && count > 0) {
            records.moveFirst();
            while (written && !records.eof()) {
                writeLine(bytes, records);
                records.moveNext();
                if (bytes.size() >= BlockSize)
                    written = writeBlocks(false);
            }
        }
        written = written && writeBlocks(true) && file.commit();
        if (!written) {
            reason = file.errorString();
            if (reason.isEmpty())
                reason = QStringLiteral("the file could not be written");
        } else if (writtenHash) {
            *writtenHash = hash.value();
        }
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
