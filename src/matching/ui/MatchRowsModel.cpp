/*
 * A table model of ready-made QVariant rows. setRows replaces all rows and tooltips in one reset.
 * For display, null values are empty, dates use ShowDate, numeric columns use FormatFloat, and all
 * other values use their text; UserRole returns the raw value.
 */
#include "MatchRowsModel.h"

#include "components/ui/ShownText.h"
#include "data/FormatFloat.h"
#include "data/SqlText.h"

#include <QDate>

MatchRowsModel::MatchRowsModel(QStringList titles, QVector<bool> numeric, QObject *parent)
    : QAbstractTableModel(parent), m_titles(std::move(titles)), m_numeric(std::move(numeric))
{
    // Columns that have no numeric flag get false, so a short or empty flag list is accepted.
    m_numeric.resize(m_titles.size());
}

void MatchRowsModel::setRows(QVector<QVector<QVariant>> rows, QStringList toolTips)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_toolTips = std::move(toolTips);
    endResetModel();
}

int MatchRowsModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int MatchRowsModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_titles.size()); }

QVariant MatchRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    // value() gives a null QVariant for a column the row lacks, and that cell shows empty.
    const QVariant &v = m_rows[index.row()].value(index.column());
    switch (role) {
    case Qt::DisplayRole:
        if (v.isNull())
            return QString();
        // The date check comes before the numeric flag, so a date in a numeric column still shows
        // as a date.
        if (v.typeId() == QMetaType::QDate)
            return ShowDate(v.toDate());
        if (m_numeric.value(index.column()))
            return FormatFloat(QStringLiteral("### ### ##0.00"), v.toDouble());
        return v.toString();
    case Qt::ToolTipRole:
        // Tooltips belong to rows: each cell of a row shows that row's text, and rows without one
        // show none.
        return m_toolTips.value(index.row()).isEmpty() ? QVariant() : QVariant(ShownText::toolTip(m_toolTips[index.row()]));
    case Qt::TextAlignmentRole:
        return int((m_numeric.value(index.column()) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    case Qt::UserRole:
        return v;
    default:
        return {};
    }
}

QVariant MatchRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_titles.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}
