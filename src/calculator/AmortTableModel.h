#pragma once

#include "AmortSchedule.h"

#include <QAbstractTableModel>

#include <functional>

// The amortization grid's model: the schedule's payment rows, its heading row as the horizontal header,
// every cell right-aligned. The view asks only for the cells it shows.
class AmortTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit AmortTableModel(QObject *parent = nullptr);

    const AmortTable &table() const { return m_table; }
    // Runs build on the table; the views start over with what it leaves, even a partial schedule.
    void rebuild(const std::function<void(AmortTable &)> &build);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    AmortTable m_table;
};
