/*
 * Converts cost item codes between the text typed into a grid, the five level numbers and the
 * dotted text shown for fetched rows. attachKindCode gives both payment data sets a calculated
 * KindCode field with SQLClientDataSetDayDataCalcFields as its handler, so each fetched row gets
 * its text from Level1 ... Level5. parse goes the other way, and levelList writes the parsed
 * levels back as the SET part of an update.
 */
#include "CostItemCode.h"

#include "data/DayData.h"
#include "data/DataSet.h"

#include <limits>

namespace {
// A whole number with an optional sign and nothing else; the level columns are SMALLINT, and a
// larger value would be cut by the server to another code than the one typed.
std::optional<int> wholeNumber(const QString &text)
{
    // A lone sign or an empty text has no digits and gives nothing. The digit loop rejects blanks
    // and every other character before toInt runs, so "-12" gives -12 and "4 0" gives nothing.
    int i = 0;
    if (text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-')))
        i = 1;
    if (i >= text.size())
        return std::nullopt;
    for (int k = i; k < text.size(); ++k)
        if (text[k] < QLatin1Char('0') || text[k] > QLatin1Char('9'))
            return std::nullopt;
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < std::numeric_limits<short>::min() || value > std::numeric_limits<short>::max())
        return std::nullopt;
    return value;
}
} // namespace

std::optional<CostItemCode> CostItemCode::parse(const QString &text)
{
    QString rest = text.trimmed();
    std::array<int, 5> levels {};
    for (int k = 0; k < 4; ++k) {
        const int point = rest.indexOf(QLatin1Char('.'));
        // A point at index 0 means an empty level ("2..1.0.0"), and -1 means too few levels; both
        // give nothing. A sixth level stays in the last part ("5.6") and fails there.
        if (point <= 0)
            return std::nullopt;
        const auto number = wholeNumber(rest.left(point));
        if (!number)
            return std::nullopt;
        levels[k] = *number;
        rest = rest.mid(point + 1);
    }
    const auto last = wholeNumber(rest);
    if (!last)
        return std::nullopt;
    levels[4] = *last;
    return CostItemCode(levels);
}

QString CostItemCode::KindCode(const std::array<QVariant, 5> &levels)
{
    QString text;
    for (int k = 0; k < 5; ++k) {
        if (levels[k].isNull())
            break;
        text += QString::number(levels[k].toInt());
        if (k < 4)
            text += QLatin1Char('.');
    }
    return text;
}

void CostItemCode::SQLClientDataSetDayDataCalcFields(DataSet &dataSet, int rawRow)
{
    std::array<QVariant, 5> levels;
    for (int k = 0; k < 5; ++k)
        levels[k] = dataSet.rawValue(rawRow, QStringLiteral("Level%1").arg(k + 1));
    dataSet.setRawValue(rawRow, QStringLiteral("KindCode"), KindCode(levels));
}

QString CostItemCode::levelList() const
{
    QStringList entries;
    for (int k = 0; k < 5; ++k)
        entries.append(QStringLiteral(" Level%1 = %2").arg(k + 1).arg(m_levels[k]));
    return entries.join(QStringLiteral(", "));
}

void CostItemCode::attachKindCode(DayData &dayData)
{
    for (DataSet *payments : {dayData.SQLClientDataSetDayData(), dayData.SQLClientDataSetDayIncome()}) {
        payments->addCalculatedField(QStringLiteral("KindCode"));
        payments->setCalcFieldsHandler(&CostItemCode::SQLClientDataSetDayDataCalcFields);
    }
}
