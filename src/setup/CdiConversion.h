#pragma once

#include <QString>

// Writes the merge file (".cdi") beside a data file (".cdb", path as the program names it): the same
// lines, with the header's sync mode set to merge and every record's identity cleared and its status reset
// (a deleted record stays deleted, every other one becomes unchanged), so the next HotSync merges the
// records into the handheld's. Nothing happens when the data file does not exist. The ".cdi" file is
// replaced only by a complete write. Throws AppError when the file cannot be read or written.
void ConvertCdbToCdi(const QString &cdbPath);
