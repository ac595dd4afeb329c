#include "ExpertSource.h"

#include "data/SqlText.h"

namespace ExpertSource {

namespace {
const QString LfCr = QStringLiteral("\n\r");
}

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
        const int open = item.indexOf(QLatin1Char('('));
        if (open < 0)
            continue;
        if (!firstName)
            description += QStringLiteral(", ");
        description += item.left(open).trimmed();
        firstName = false;
        QString code = item.mid(open + 1);
        const int close = code.indexOf(QLatin1Char(')'));
        if (close < 0)
            continue;
        code.remove(close, 1);
        code = code.trimmed();
        if (!firstCode)
            filter += QStringLiteral(" OR ");
        filter += QStringLiteral("AgentOKPO = ") + SqlQuote(code);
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
    for (const QString &item : rows)
        if (!item.contains(mainOkpo))
            out.append(item);
    return out;
}

} // namespace ExpertSource
