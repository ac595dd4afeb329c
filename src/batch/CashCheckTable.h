#pragma once

#include "cashcheck/CashProjection.h"
#include "printing/GridSource.h"

#include <QList>
#include <QStringList>
#include <QVariantList>

// The cash check of a day as a table: one row per branch and bank (branch, bank, S, +I, -A, E,
// E0, minimum, margin, level, status, note), for the text on standard output and the exporters.
class CashCheckTable : public GridSource
{
public:
    explicit CashCheckTable(const QList<CashProjection> &projections);

    // Tab-separated: the titles, then one line per row (sums with two decimals and a point).
    QStringList lines() const;
    // "SD Надра" of every bank red at a Stop level.
    QStringList stopRed() const { return m_stopRed; }

    QString name() const override { return QStringLiteral("CashCheck"); }
    int columnCount() const override;
    QString title(int column) const override;
    int width(int column) const override;
    Qt::Alignment alignment(int column) const override;
    bool isNumeric(int column) const override;
    QString displayFormat(int column) const override;
    int rowCount() const override { return int(m_rows.size()); }
    QString text(int row, int column) const override;
    QVariant value(int row, int column) const override;
    bool hasFooter() const override { return false; }
    QString footerText(int) const override { return {}; }
    QVariant footerValue(int) const override { return {}; }

private:
    QList<QVariantList> m_rows;
    QStringList m_stopRed;
};
