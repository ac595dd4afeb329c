#include "ExpertSource.h"

#include "data/SqlText.h"

namespace ExpertSource {

namespace {
const QString LfCr = QStringLiteral("\n\r");
const QString Separator = QStringLiteral(" ( ");

struct Item {
    bool named = false;
    bool coded = false;
    QString name;
    QString code;
};

// The item is the program's own "ShortName ( OKPO ) ": the code stands after the last " ( ",
// so a bracket inside a short name stays part of the name.
Item splitItem(const QString &item)
{
    Item parts;
    const int open = item.lastIndexOf(Separator);
    if (open < 0)
        return parts;
    parts.named = true;
    parts.name = item.left(open).trimmed();
    QString code = item.mid(open + Separator.size());
    const int close = code.indexOf(QLatin1Char(')'));
    if (close < 0)
        return parts;
    code.remove(close, 1);
    parts.coded = true;
    parts.code = code.trimmed();
    return parts;
}
} // namespace

QString allCounterpartiesFilter(const QString &mainOkpo)
{
    return QStringLiteral("where AccountOKPO = ") + SqlQuote(mainOkpo) + QStringLiteral(" and AgentOKPO <> ")
           + SqlQuote(mainOkpo) + LfCr;
}

Choice allCounterparties(const QString &mainOkpo)
{
    return {allCounterpartiesFilter(mainOkpo), QStringLiteral("все контрагенты"), {}};
}

Choice branches(const QString &mainOkpo, const QStringList &tickedItems)
{
    if (tickedItems.isEmpty())
        return {{}, {}, NoBranchText};
    QString description = QStringLiteral("филиалы: ");
    QString filter = QStringLiteral("where AccountOKPO = ") + SqlQuote(mainOkpo) + QStringLiteral(" and (");
    bool firstName = true;
    bool firstCode = true;
    for (const QString &item : tickedItems) {
        const Item parts = splitItem(item);
        if (!parts.named)
            continue;
        if (!firstName)
            description += QStringLiteral(", ");
        description += parts.name;
        firstName = false;
        if (!parts.coded)
            continue;
        if (!firstCode)
            filter += QStringLiteral(" OR ");
        filter += QStringLiteral("AgentOKPO = ") + SqlQuote(parts.code);
        firstCode = false;
    }
    // Items without a code would leave empty brackets, a statement the server rejects.
    if (firstCode)
        return {{}, {}, NoBranchText};
    filter += QStringLiteral(" )") + LfCr;
    return {filter, description, {}};
}

Choice oneCounterparty(const QString &mainOkpo, const QString &typed)
{
    QString code = typed.trimmed();
    int zeros = 0;
    while (zeros < code.size() && code.at(zeros) == QLatin1Char('0'))
        ++zeros;
    code = code.mid(zeros);
    if (code.isEmpty())
        return {{}, {}, NoOkpoText};
    return {QStringLiteral("where AccountOKPO = ") + SqlQuote(mainOkpo) + QStringLiteral(" and AgentOKPO = ")
                + SqlQuote(code) + LfCr,
            QStringLiteral(" контрагент с ОКПО '") + code + QStringLiteral("'"), {}};
}

QString plantItemsStatement()
{
    return QStringLiteral("select CONCAT(ShortName, \" ( \", OKPO, \" ) \") Item from plantlist\r\n"
                          "where OKPO IS NOT NULL AND OFF_FLAG='False'\r\norder by Item");
}

QStringList plantItems(const QStringList &rows, const QString &mainOkpo)
{
    QStringList out;
    // The head company is left out by its code; a branch whose name or code merely contains the
    // head company's digits stays.
    for (const QString &item : rows)
        if (splitItem(item).code != mainOkpo.trimmed())
            out.append(item);
    return out;
}

} // namespace ExpertSource
