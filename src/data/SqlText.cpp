/*
 * Produces the text pieces of SQL statements and the program's date texts: string and identifier
 * quoting, per-login table names, date and number literals. SqlUserTable builds on SqlIdent, and
 * the literal functions build on the plain date texts defined further down.
 */
#include "SqlText.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDateTime>
#include <algorithm>
#include <cmath>

QString SqlQuote(const QString &value)
{
    QString out;
    out.reserve(value.size() + 2);
    out += QLatin1Char('\'');
    // Each character is copied as is except the four escaped ones, so O'Brien becomes 'O\'Brien'.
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
    // A backtick is doubled and NUL dropped, so a`b becomes `a``b`.
    inner.replace(QLatin1Char('`'), QLatin1String("``"));
    inner.remove(QChar(0));
    return QLatin1Char('`') + inner + QLatin1Char('`');
}

QString SqlUserTable(const QString &prefix, const QString &login, const QString &suffix)
{
    constexpr int MaxName = 64;
    constexpr int HashLength = 8;
    const auto allowed = [](QChar c) { return !c.isSurrogate() && c != QChar(0); };
    const QString whole = prefix + login + suffix;
    // The server keeps table names in lower case: a login with capitals is told apart by the
    // hash as well.
    if (whole.size() <= MaxName && std::all_of(login.begin(), login.end(), allowed) && login == login.toLower())
        return SqlIdent(whole);
    QString cut;
    // The cut login leaves room for '_' and the 8-character hash: with a 2-character prefix and a
    // 2-character suffix, room is 64-2-2-1-8 = 51, and a long login's name comes to 2+51+1+8+2 =
    // 64 characters.
    const int room = qMax(0, MaxName - int(prefix.size()) - int(suffix.size()) - 1 - HashLength);
    for (const QChar c : login) {
        if (cut.size() >= room)
            break;
        // Characters outside the Basic Multilingual Plane (surrogate halves) and NUL become '_';
        // the hash is taken over the whole login as UTF-8, so logins cut to the same prefix still
        // differ.
        cut += allowed(c) ? c : QLatin1Char('_');
    }
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(login.toUtf8(), QCryptographicHash::Sha1).toHex().left(HashLength));
    return SqlIdent(prefix + cut + QLatin1Char('_') + hash + suffix);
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
