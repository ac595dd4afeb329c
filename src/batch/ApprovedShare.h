#pragma once

#include "printing/GridSource.h"

#include <QDate>
#include <QVector>

class BatchSession;

// The approved share of one day per branch: the allowed and forbidden payments the approval counts
// and the percentage its notice reports, for every branch with payments that day.
class ApprovedShare : public GridSource
{
public:
    struct Row {
        QString prefix;
        QString name;
        int allowed = 0;
        int forbidden = 0;
        int percent = 0;
    };

    // Counts through the approval's own statements. Database errors go to the caller.
    static QVector<Row> compute(BatchSession &session, const QDate &day);

    // The grid's caption, as its sheet and title name it.
    static QString caption() { return QStringLiteral("Утверждение заявок"); }

    // `name`: the sheet's name.
    ApprovedShare(QVector<Row> rows, QString name) : m_rows(std::move(rows)), m_name(std::move(name)) {}

    QString name() const override { return m_name; }
    int columnCount() const override { return 5; }
    QString title(int column) const override;
    int width(int column) const override;
    Qt::Alignment alignment(int column) const override;
    bool isNumeric(int column) const override { return column >= 2; }
    QString displayFormat(int) const override { return QString(); }
    int rowCount() const override { return int(m_rows.size()); }
    QString text(int row, int column) const override;
    QVariant value(int row, int column) const override;
    bool hasFooter() const override { return false; }
    QString footerText(int) const override { return QString(); }
    QVariant footerValue(int) const override { return QVariant(); }

private:
    QVector<Row> m_rows;
    QString m_name;
};
