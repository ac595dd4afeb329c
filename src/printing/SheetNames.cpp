/*
 * Builds Excel sheet names from grid texts: characters a sheet name cannot hold become
 * underscores, names are kept within 31 characters, and a list of names is made unique without
 * regard to case by adding " (2)", " (3)" and so on, with the name cut so the whole still fits 31.
 */
#include "GridWriters.h"

#include <QSet>

namespace GridWriters {

namespace {
QString validSheetText(QString text)
{
    for (QChar &ch : text)
        if (QStringLiteral("[]:*?/\\").contains(ch) || ch.unicode() < 0x20)
            ch = QLatin1Char('_');
    return text.simplified();
}
} // namespace

// Joins text and tail with a blank and shortens the text so the whole fits 31 characters. With
// tail "(2)" the text gets room 31 - 3 - 1 = 27, so a 40-character text is cut at its last blank
// at or before index 27.
QString sheetName(const QString &text, const QString &tail)
{
    constexpr int Max = 31;
    const QString end = validSheetText(tail).left(Max);
    QString head = validSheetText(text);
    const int room = end.isEmpty() ? Max : Max - int(end.size()) - 1;
    if (head.size() > room) {
        // Cut at the last word end that fits; a single long word is cut inside.
        const int blank = head.lastIndexOf(QLatin1Char(' '), room);
        head = (blank > 0 ? head.left(blank) : head.left(qMax(room, 0))).trimmed();
    }
    if (head.isEmpty())
        return end;
    return end.isEmpty() ? head : head + QLatin1Char(' ') + end;
}

QStringList uniqueSheetNames(const QStringList &wanted)
{
    QStringList names;
    QSet<QString> taken;
    for (int i = 0; i < wanted.size(); ++i) {
        QString name = wanted[i];
        for (QChar &ch : name)
            if (QStringLiteral("[]:*?/\\").contains(ch) || ch.unicode() < 0x20)
                ch = QLatin1Char('_');
        name = name.trimmed();
        // Leading and trailing apostrophes are stripped. A name left empty gets a default name
        // numbered by its place in the list, counting from 1.
        while (name.startsWith(QLatin1Char('\'')))
            name.remove(0, 1);
        while (name.endsWith(QLatin1Char('\'')))
            name.chop(1);
        if (name.isEmpty())
            name = QStringLiteral("Лист%1").arg(i + 1);
        name = name.left(31);
        QString candidate = name;
        for (int n = 2; taken.contains(candidate.toLower()); ++n) {
            const QString suffix = QStringLiteral(" (%1)").arg(n);
            candidate = name.left(31 - suffix.size()) + suffix;
        }
        taken.insert(candidate.toLower());
        names.append(candidate);
    }
    return names;
}

QStringList sheetNames(const Sheets &sheets)
{
    QStringList wanted;
    for (const GridSource *s : sheets)
        wanted.append(s->name());
    return uniqueSheetNames(wanted);
}

} // namespace GridWriters
