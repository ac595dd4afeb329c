/*
 * Flattens the projections into one row per bank, in the order of the branches and their banks.
 * Each row holds twelve values in the order of the Columns table. It also collects "branch bank"
 * labels for banks that are red at a Stop limit. The column table drives titles, widths, alignment
 * and number format for the export writers, and lines() renders the same rows as tab-separated
 * text under a header line.
 */
#include "CashCheckTable.h"

#include "data/FormatFloat.h"

namespace {

struct Column {
    const char *title;
    int width;
    bool numeric;
};

// The order here must match the order of values appended per bank in the constructor. Every
// accessor indexes this array unchecked, so column must lie between 0 and 11.
const Column Columns[] = {
    {"Филиал", 50, false},   {"Банк", 120, false},        {"S", 90, true},         {"+I", 90, true},
    {"-A", 90, true},        {"E", 90, true},             {"E0", 90, true},        {"Минимум", 90, true},
    {"Запас", 80, true},     {"Уровень", 60, false},      {"Статус", 60, false},   {"Примечание", 170, false},
};
constexpr int ColumnCount = int(std::size(Columns));

// A name holding a tab or a line end would break the table's lines.
QString oneCell(QString text)
{
    // Each tab, carriage return or line feed becomes one space, so the cell's length is unchanged.
    for (QChar &ch : text)
        if (ch == QLatin1Char('\t') || ch == QLatin1Char('\n') || ch == QLatin1Char('\r'))
            ch = QLatin1Char(' ');
    return text;
}

} // namespace

CashCheckTable::CashCheckTable(const QList<CashProjection> &projections)
{
    for (const CashProjection &p : projections) {
        for (const BankProjection &b : p.banks) {
            // The row's order follows Columns: branch, bank, S, +I, -A, E, E0, minimum, margin,
            // level code, status code, note.
            m_rows.append({p.plantPrefix, b.bank, b.start, b.income, b.allowed, b.end(), b.firmEnd(), b.limit.minBalance,
                           b.limit.warnMargin, CashLimits::levelCode(b.limit.level), CashLimits::statusCode(b.status()),
                           b.note()});
            // Only a red status at a Stop-level limit counts; a red bank at any other level stays
            // out of the list and out of the exit code.
            if (b.status() == CashStatus::Red && b.limit.level == LimitLevel::Stop)
                m_stopRed.append(p.plantPrefix + QLatin1Char(' ') + b.bank);
        }
    }
}

int CashCheckTable::columnCount() const
{
    return ColumnCount;
}

QString CashCheckTable::title(int column) const
{
    return QString::fromUtf8(Columns[column].title);
}

int CashCheckTable::width(int column) const
{
    return Columns[column].width;
}

Qt::Alignment CashCheckTable::alignment(int column) const
{
    return Columns[column].numeric ? Qt::AlignRight : Qt::AlignLeft;
}

bool CashCheckTable::isNumeric(int column) const
{
    return Columns[column].numeric;
}

QString CashCheckTable::displayFormat(int column) const
{
    return Columns[column].numeric ? QStringLiteral("### ### ##0.00") : QString();
}

QString CashCheckTable::text(int row, int column) const
{
    const QVariant v = m_rows.at(row).at(column);
    // Numeric cells use the grouped mask, with the surrounding padding trimmed off. Other cells
    // are the plain variant text.
    return Columns[column].numeric ? FormatFloat(displayFormat(column), v.toDouble()).trimmed() : v.toString();
}

QVariant CashCheckTable::value(int row, int column) const
{
    return m_rows.at(row).at(column);
}

QStringList CashCheckTable::lines() const
{
    QStringList titles;
    for (const Column &c : Columns)
        titles << QString::fromUtf8(c.title);
    QStringList out{titles.join(QLatin1Char('\t'))};
    for (const QVariantList &row : m_rows) {
        QStringList cells;
        for (int c = 0; c < ColumnCount; ++c)
            cells << (Columns[c].numeric ? QString::number(row.at(c).toDouble(), 'f', 2) : oneCell(row.at(c).toString()));
        out << cells.join(QLatin1Char('\t'));
    }
    return out;
}
