#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <Qt>
#include <functional>
#include <limits>
#include <vector>

class DataSet;

// A cell's value as GridSource::value gives it, held by kind instead of in a QVariant.
struct GridValue {
    enum class Kind : quint8 { Null, Number, Integer, Date, DateTime, Text };
    Kind kind = Kind::Null;
    double number = 0;  // Number
    qint64 integer = 0; // Integer
    QDate date;         // Date
    QDateTime dateTime; // DateTime
    QString text;       // Text
    bool shown = false; // Null, Text: `text` is also the cell's shown text
};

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
    // value() by kind; exports read every cell so. Sources over a data set read its typed
    // storage directly; others convert value().
    virtual GridValue typedValue(int row, int column) const;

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
GridValue fromVariant(const QVariant &value); // of a value in that form

// Decoded texts of one column by their address in the data set's storage: a text repeated over
// many rows (a bank, a branch, an agent) is decoded once.
class TextCache
{
public:
    QString text(QByteArrayView utf8);

private:
    struct Entry {
        const char *data = nullptr;
        QString text;
    };
    std::vector<Entry> m_entries;
};

// normalized() of a data set's field, read from its typed storage; false when the value needs
// the general way (through the QVariant).
bool read(const DataSet &dataSet, int row, int field, bool numeric, TextCache &texts, GridValue *out);
} // namespace GridSourceValue
