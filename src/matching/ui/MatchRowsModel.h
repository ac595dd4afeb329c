#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <QVariant>
#include <QVector>

// Rows of the matching window's grids: values as the logic gives them, dates and money shown in
// the program's formats, tooltips shown as written.
class MatchRowsModel : public QAbstractTableModel
{
public:
    explicit MatchRowsModel(QStringList titles, QVector<bool> numeric = {}, QObject *parent = nullptr);

    void setRows(QVector<QVector<QVariant>> rows, QStringList toolTips = {});

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QStringList m_titles;
    QVector<bool> m_numeric;
    QVector<QVector<QVariant>> m_rows;
    QStringList m_toolTips;
};
