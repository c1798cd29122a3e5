/*
 * Builds the amortization export as delimited text and then as ANSI code page bytes;
 * AmortExportBytes makes the whole text with AmortExportText before encoding it, so a character
 * the code page cannot hold stops the export with an AppError and no bytes are returned.
 */
#include "AmortExport.h"

#include "AnsiCodec.h"
#include "AppError.h"

QString AmortExportText(const AmortTable &grid, const QString &delimiter, const AmortExportExtras &extras)
{
    const QString lineEnd = QStringLiteral("\r\n");
    QString text;
    for (int column = 0; column < Amort::ColumnCount; ++column)
        text += grid.heading(column) + delimiter;
    text += lineEnd;
    for (int row = 0; row < grid.rowCount(); ++row) {
        for (int column = 0; column < Amort::ColumnCount; ++column)
            text += grid.cell(row, column) + delimiter;
        text += lineEnd;
    }
    if (!extras.isEmpty()) {
        // The blank line comes from the extra lineEnd here, added after the last schedule line's
        // own line end.
        text += lineEnd + QStringLiteral("Extra Payments") + delimiter + lineEnd;
        for (const auto &[caption, value] : extras)
            text += caption + delimiter + value + delimiter + lineEnd;
    }
    return text;
}

QByteArray AmortExportBytes(const AmortTable &grid, const QString &delimiter, const AmortExportExtras &extras)
{
    bool ok = false;
    QChar bad;
    QByteArray bytes = platform::AnsiCodec::encode(AmortExportText(grid, delimiter, extras), &ok, &bad);
    if (!ok)
        throw AppError(ErrorNumber::InvalidProcedureCall, platform::AnsiCodec::unencodableMessage(bad));
    return bytes;
}
