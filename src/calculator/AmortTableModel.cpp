/*
 * Presents the schedule held in m_table to Qt views as a flat grid. Row and column counts, cell
 * text and headings all come from it. rebuild is the only member that changes the table, and it
 * does so inside a model reset.
 */
#include "AmortTableModel.h"

AmortTableModel::AmortTableModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void AmortTableModel::rebuild(const std::function<void(AmortTable &)> &build)
{
    // Views drop their cached rows before build runs and query everything again after
    // endResetModel.
    beginResetModel();
    build(m_table);
    endResetModel();
}

int AmortTableModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent would ask for child rows, and the grid is flat, so it has none.
    return parent.isValid() ? 0 : m_table.rowCount();
}

int AmortTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : Amort::ColumnCount;
}

QVariant AmortTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (role == Qt::DisplayRole)
        return m_table.cell(index.row(), index.column());
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return QVariant();
}

QVariant AmortTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= Amort::ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_table.heading(section);
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return QVariant();
}
