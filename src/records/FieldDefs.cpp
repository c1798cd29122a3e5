/*
 * Keeps the loan field table as a grid of text cells, checking every row and column index before
 * reading or writing it. BuildFieldDefs fills the grid from a fixed list. Row 0 carries the field
 * count, which count() parses and rowOf uses to limit its search.
 */
#include "FieldDefs.h"

#include "AppError.h"

namespace {

// Throws before any access, so cell and setCell never index the arrays out of range; for example
// (21, 0) or (0, 3) throws.
void checkCell(int row, int column)
{
    if (row < 0 || row >= FieldDefs::Rows || column < 0 || column >= FieldDefs::Columns)
        throw AppError(ErrorNumber::SubscriptOutOfRange,
                       QStringLiteral("Subscript out of range: FieldDefs(%1, %2)").arg(row).arg(column));
}

} // namespace

QString FieldDefs::cell(int row, int column) const
{
    checkCell(row, column);
    return m_cells[row][column];
}

void FieldDefs::setCell(int row, int column, const QString &text)
{
    checkCell(row, column);
    m_cells[row][column] = text;
}

int FieldDefs::count() const
{
    return m_cells[0][0].toInt();
}

int FieldDefs::size(int row) const
{
    return cell(row, SizeColumn).toInt();
}

int FieldDefs::rowOf(const QString &name) const
{
    // Starts at 1 because row 0 holds the count; the row < Rows bound stops a count above 20 from
    // reading past the grid.
    for (int row = 1; row <= count() && row < Rows; ++row) {
        if (m_cells[row][NameColumn].compare(name, Qt::CaseInsensitive) == 0)
            return row;
    }
    return 0;
}

void BuildFieldDefs(FieldDefs &fieldDefs)
{
    struct Row
    {
        const char *caption;
        const char *name;
        const char *size;
    };
    // Row 0 puts "20" in every cell, so count() gives 20 after filling. The static_assert makes a
    // list of the wrong length fail to build.
    static constexpr Row rows[] = {
        {"20", "20", "20"},
        {"Name", "Name", "50"},
        {"Sales Price", "Price", "11"},
        {"Down Pmt", "Down", "11"},
        {"Down Pmt Type", "DownType", "10"},
        {"Loan Amt", "Prin", "11"},
        {"Rate (APR)", "APR", "11"},
        {"Length", "Length", "11"},
        {"Length Type", "LengthType", "20"},
        {"Payment", "Pmt", "11"},
        {"Pmt Type", "PmtType", "20"},
        {"Balloon Pmt", "Balloon", "11"},
        {"Start Date", "Date", "10"},
        {"Closing Fees", "Closing", "11"},
        {"Closing Type", "ClosingType", "20"},
        {"Tax", "Tax", "11"},
        {"Insurance", "Ins", "11"},
        {"Note", "Note", "1000"},
        {"Points", "Points", "11"},
        {"US/CAN", "USCAN", "20"},
        {"PMI", "PMI", "11"},
    };
    static_assert(std::size(rows) == FieldDefs::Rows);
    for (int row = 0; row < FieldDefs::Rows; ++row) {
        fieldDefs.setCell(row, FieldDefs::CaptionColumn, QString::fromLatin1(rows[row].caption));
        fieldDefs.setCell(row, FieldDefs::NameColumn, QString::fromLatin1(rows[row].name));
        fieldDefs.setCell(row, FieldDefs::SizeColumn, QString::fromLatin1(rows[row].size));
    }
}
