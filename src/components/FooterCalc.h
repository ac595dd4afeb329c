#pragma once

#include "data/Column.h"

#include <QString>
#include <QVariant>
#include <QtGlobal>
#include <optional>

class DataSet;

// What a grid column's footer shows.
enum class FooterKind { None, Sum, Average, Text };

// A sum of field values in fixed point with four decimals (as the original's sum lists kept
// them): every value is rounded half away from zero to 1/10000 and added as a whole number, so
// a footer never shows the drift of running double additions. NULL (and anything that is not
// a number) is skipped and not counted.
class FixedSum
{
public:
    static constexpr qint64 Scale = 10000;

    // The value in ten-thousandths, or nothing for NULL / text that is not a number.
    // Decimal text (a DECIMAL field under high precision) is read digit by digit.
    static std::optional<qint64> toScaled(const QVariant &value);
    // The scaled number as a double.
    static double toDouble(qint64 scaled) { return double(scaled) / double(Scale); }

    // The same for a number read from a column (Integer, Real or Decimal form): exactly what the
    // value's QVariant gives, without building it.
    static std::optional<qint64> toScaled(const CellNumber &number);

    // Adds one value; false when it was skipped.
    bool add(const QVariant &value);
    bool add(const CellNumber &number);
    void clear() { *this = FixedSum(); }

    qint64 scaled() const { return m_sum; }
    int count() const { return m_count; }
    // The sum (0 over no values) as a double.
    QVariant sum() const;
    // The sum divided by the number of values added, rounded to four decimals; NULL over none.
    QVariant average() const;

private:
    // Adds a scaled value, or (none) the value as a double when it is a number at all.
    bool addScaled(const std::optional<qint64> &scaled, bool isNumber, double value);

    qint64 m_sum = 0;
    long double m_overflowSum = 0; // used only once the fixed-point sum would overflow
    bool m_overflow = false;
    int m_count = 0;
};

namespace FooterCalc {

// The raw footer value of `field` over the visible rows of `dataSet`: a double for Sum (0 when
// there is no value) and Average (NULL when there is no value), `text` for Text, NULL for None
// and for a field the data set does not have (a Sum of an unknown field is NULL too).
QVariant compute(const DataSet &dataSet, const QString &field, FooterKind kind,
                 const QString &text = QString());

} // namespace FooterCalc
