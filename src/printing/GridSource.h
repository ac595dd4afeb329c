#pragma once

#include <QString>
#include <QVariant>
#include <Qt>
#include <functional>
#include <limits>

// What printing and export read of a grid: its shown columns in order, the titles with their
// "|" levels, the rows as shown and as values, and the footer row. The program's grids and the
// batch tool's views both give one; printers and exporters never see widgets.
class GridSource
{
public:
    virtual ~GridSource() = default;

    virtual QString name() const = 0; // the grid's name
    virtual int columnCount() const = 0;
    virtual QString title(int column) const = 0; // levels separated by '|', the upper one first
    virtual int width(int column) const = 0;     // screen pixels
    virtual Qt::Alignment alignment(int column) const = 0; // horizontal
    // Whether the column holds numbers (its cells are exported as numbers, its format kept).
    virtual bool isNumeric(int column) const = 0;
    virtual QString displayFormat(int column) const = 0; // FormatFloat format, empty if none

    virtual int rowCount() const = 0;
    virtual QString text(int row, int column) const = 0; // as shown
    // The value: double or qint64 for numbers (a number no double holds exactly as the text of
    // its digits), QDate / QDateTime for dates, QString for text, a null QVariant for NULL.
    virtual QVariant value(int row, int column) const = 0;

    virtual bool hasFooter() const = 0;
    virtual QString footerText(int column) const = 0;
    virtual QVariant footerValue(int column) const = 0; // as value(); null when none
};

// Told of progress by long printing and export work; returning false cancels it.
using WorkProgress = std::function<bool(qint64 done, qint64 total)>;

namespace GridSourceValue {
// A raw field value in the form GridSource::value gives: numbers (also decimal text of a
// numeric field) as double or qint64, dates and date-times as they are, other values as text.
// Decimal text of more than 15 significant digits stays exact: qint64 when it is a whole number
// that fits, else the text itself.
QVariant normalized(const QVariant &raw, bool numeric);
} // namespace GridSourceValue
