#pragma once

#include "AmortSchedule.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

// The extra payments of a schedule and what they bring, as caption and value pairs.
using AmortExportExtras = QList<std::pair<QString, QString>>;

// The amortization export file: every row of the grid from the heading row on, each cell followed by the
// delimiter (so every line ends with one), each line by CR LF; cells as they are, unquoted. With extras, an
// empty line and "Extra Payments" follow the schedule, then a line of caption and value for each of them.
QString AmortExportText(const AmortTable &grid, const QString &delimiter,
                        const AmortExportExtras &extras = {});

// The export file's bytes in the ANSI code page. A character the code page cannot hold (the custom
// delimiter may hold one) is never replaced: throws AppError naming it.
QByteArray AmortExportBytes(const AmortTable &grid, const QString &delimiter,
                            const AmortExportExtras &extras = {});
