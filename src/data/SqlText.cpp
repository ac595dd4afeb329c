#include "SqlText.h"

#include <QDate>
#include <QDateTime>
#include <cmath>

QString SqlQuote(const QString &value)
{
    QString out;
    out.reserve(value.size() + 2);
    out += QLatin1Char('\'');
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '\'': out += QLatin1String("\\'"); break;
        case '\\': out += QLatin1String("\\\\"); break;
        case 0: out += QLatin1String("\\0"); break;
        case 26: out += QLatin1String("\\Z"); break;
        default: out += c;
        }
    }
    out += QLatin1Char('\'');
    return out;
}

QString SqlIdent(const QString &name)
{
    QString inner = name;
    inner.replace(QLatin1Char('`'), QLatin1String("``"));
    inner.remove(QChar(0));
    return QLatin1Char('`') + inner + QLatin1Char('`');
}

QString SqlDateLiteral(const QDate &day)
{
    if (!day.isValid())
        return QStringLiteral("0");
    return QLatin1Char('\'') + SqlDateText(day) + QLatin1Char('\'');
}

QString SqlDateTimeLiteral(const QDateTime &moment)
{
    return QLatin1Char('\'') + SqlDateTimeText(moment) + QLatin1Char('\'');
}

QString FloatToSql(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    // 'g' with the shortest round-trip precision; QString::number never uses the locale.
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (text.contains(QLatin1Char('e'))) {
        // Fixed notation keeps the statement readable for ordinary magnitudes.
        if (std::fabs(value) < 1e18 && std::fabs(value) >= 1e-6) {
            text = QString::number(value, 'f', 6);
            while (text.endsWith(QLatin1Char('0')))
                text.chop(1);
            if (text.endsWith(QLatin1Char('.')))
                text.chop(1);
        }
    }
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    return text;
}

QString SqlDateText(const QDate &day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

QString SqlDateTimeText(const QDateTime &moment)
{
    return moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString PostMomentText(const QDateTime &moment)
{
    return moment.toString(QStringLiteral("yyyyMMddHHmmss"));
}

QString ShowDate(const QDate &day)
{
    return day.toString(QStringLiteral("dd.MM.yyyy"));
}

QString IntervalText(const QDate &from, const QDate &to)
{
    if (from == to)
        return QStringLiteral("за ") + ShowDate(from);
    return QStringLiteral("за период с ") + ShowDate(from) + QStringLiteral(" по ") + ShowDate(to);
}

QDate PlatformDayOne()
{
    return QDate(1899, 12, 31);
}
