#pragma once

#include <QString>

#include <array>

// The loan field table: 21 rows of 3 text cells. Row 0 holds the field count in each cell; rows 1 to the
// count describe one loan field each: caption (column 0), internal name (column 1) and size in characters
// as decimal text (column 2). Empty until BuildFieldDefs fills it.
class FieldDefs
{
public:
    static constexpr int Rows = 21;
    static constexpr int Columns = 3;
    static constexpr int CaptionColumn = 0;
    static constexpr int NameColumn = 1;
    static constexpr int SizeColumn = 2;

    // row 0..20, column 0..2; anything else throws AppError (subscript out of range).
    QString cell(int row, int column) const;
    void setCell(int row, int column, const QString &text);

    // The number of field rows: the numeric value of row 0, column 0 (0 before BuildFieldDefs).
    int count() const;
    QString caption(int row) const { return cell(row, CaptionColumn); }
    QString name(int row) const { return cell(row, NameColumn); }
    // The field's maximum length in characters.
    int size(int row) const;
    // The row (1..count) whose internal name is name, compared without regard to case; 0 when none.
    int rowOf(const QString &name) const;

    bool operator==(const FieldDefs &other) const = default;

private:
    std::array<std::array<QString, Columns>, Rows> m_cells;
};

// Fills fieldDefs with the twenty loan fields, row by row; running it again yields the same table.
void BuildFieldDefs(FieldDefs &fieldDefs);
