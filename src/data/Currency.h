#pragma once

#include <QString>
#include <QtGlobal>

class DataSet;
class QVariant;

// An amount of money as a whole number of 1/10000 units: sums of money (footers, header sums) are
// added in this form, so that many additions never drift the way running double additions do.
class Currency
{
public:
    static constexpr qint64 Scale = 10000;

    Currency() = default;
    static Currency fromUnits(qint64 units) { Currency c; c.m_units = units; return c; }
    // Rounded half away from zero to four decimals, from the shortest decimal text of the value.
    static Currency fromDouble(double value);
    // Decimal text is read digit by digit; numbers as fromDouble; NULL and non-numbers give 0.
    static Currency fromVariant(const QVariant &value);

    // The sum of `field` over the visible rows of an open data set; NULL adds nothing.
    static Currency sum(const DataSet &dataSet, const QString &field);

    qint64 units() const { return m_units; }
    double toDouble() const { return double(m_units) / double(Scale); }
    // Plain decimal text with four decimals ("-1234.5000").
    QString toString() const;

    Currency &operator+=(Currency other) { m_units += other.m_units; return *this; }
    Currency &operator-=(Currency other) { m_units -= other.m_units; return *this; }
    friend Currency operator+(Currency a, Currency b) { return a += b; }
    friend Currency operator-(Currency a, Currency b) { return a -= b; }
    friend bool operator==(Currency a, Currency b) { return a.m_units == b.m_units; }
    friend bool operator!=(Currency a, Currency b) { return a.m_units != b.m_units; }

private:
    qint64 m_units = 0;
};
