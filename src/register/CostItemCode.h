#pragma once

#include <QString>
#include <QVariant>
#include <array>
#include <optional>

class DataSet;
class DayData;

// The five-level cost item key of a payment row (Level1 ... Level5) and its text form, KindCode.
class CostItemCode
{
public:
    CostItemCode() = default;
    explicit CostItemCode(const std::array<int, 5> &levels) : m_levels(levels) {}

    // The code typed into a grid: five whole numbers (optionally signed) joined by points, blanks
    // around the whole code allowed. Anything else, or a number outside the range of the SMALLINT
    // level columns, gives nothing.
    static std::optional<CostItemCode> parse(const QString &text);

    // KindCode of a fetched row: the levels joined by "."; the join stops at the first NULL level,
    // and every level but the fifth is followed by a point ("2.1." when Level3 is NULL).
    static QString KindCode(const std::array<QVariant, 5> &levels);

    // Calculated-field handler of the payment data sets: fills "KindCode" from Level1 ... Level5.
    static void SQLClientDataSetDayDataCalcFields(DataSet &dataSet, int rawRow);
    // Adds the calculated KindCode to the day's two payment data sets, computed as rows are fetched.
    static void attachKindCode(DayData &dayData);

    int level(int k) const { return m_levels[k - 1]; } // k = 1 ... 5
    const std::array<int, 5> &levels() const { return m_levels; }

    // " Level1 = 2,  Level2 = 1,  Level3 = 0,  Level4 = 0,  Level5 = 0" (each entry begins with a
    // blank), the SET part of the payment row's UPDATE.
    QString levelList() const;

private:
    std::array<int, 5> m_levels {};
};
