#pragma once

#include "AmortSchedule.h"

#include <QByteArray>
#include <QString>

// The amortization export file: every row of the grid from the heading row on, each cell followed by the
// delimiter (so every line ends with one), each line by CR LF; cells as they are, unquoted.
QString AmortExportText(const AmortTable &grid, const QString &delimiter);

// The export file's bytes in the ANSI code page. A character the code page cannot hold (the custom
// delimiter may hold one) is never replaced: throws AppError naming it.
QByteArray AmortExportBytes(const AmortTable &grid, const QString &delimiter);
