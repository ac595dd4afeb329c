/*
 * Builds the balance-change statement for one day and the texts around it, and keeps the result in
 * a DataSet whose RezSum column is computed on the client from StartSum, TotalPlus and TotalMinus.
 * ReloadBalansChange rebuilds captions and SQL from the public fields, while refresh reruns the
 * stored SQL and builds it only the first time. The holder combo passes indexes that are looked up
 * in the session's parallel holder and OKPO lists.
 */
#include "BalansChangeView.h"

#include "data/DataSet.h"
#include "data/SqlText.h"
#include "shell/Session.h"

#include <cmath>

namespace {

// The holder's code is written as a number: formatted from the parsed number, never pasted.
QString okpoNumber(const QString &okpo)
{
    // Example: " 12345 " parses and is written as 12345; "12a" does not parse and is quoted as
    // text.
    bool ok = false;
    const qlonglong code = okpo.trimmed().toLongLong(&ok);
    return ok ? QString::number(code) : SqlQuote(okpo);
}

} // namespace

BalansChangeView::BalansChangeView(Connection *connection, const Session &session, QObject *parent,
                                   const QDate &today)
    : QObject(parent), BalansDate(today), m_session(session),
      m_dataSet(new DataSet(connection, QStringLiteral("SQLClientDataSetBalansChange"), this))
{
    m_dataSet->addCalculatedField(QStringLiteral("RezSum"));
    m_dataSet->setCalcFieldsHandler([](DataSet &ds, int raw) {
        // A NULL sum converts to 0, so a day without payments gives RezSum equal to StartSum.
        const double rez = ds.rawValue(raw, QStringLiteral("StartSum")).toDouble()
                           + ds.rawValue(raw, QStringLiteral("TotalPlus")).toDouble()
                           - ds.rawValue(raw, QStringLiteral("TotalMinus")).toDouble();
        ds.setRawValue(raw, QStringLiteral("RezSum"), rez);
    });
}

QString BalansChangeView::holderCaptionText() const
{
    // An empty holder text means all holders, named by the company.
    if (BalansHolderText.isEmpty())
        return QStringLiteral("по всем филиалам ") + m_session.settings.CorpName;
    return QStringLiteral("по \"") + BalansHolderText + QLatin1Char('"');
}

QString BalansChangeView::dayCaptionText() const
{
    return QStringLiteral("Изменение баланса ") + ShowDate(BalansDate);
}

QString BalansChangeView::statementText() const
{
    QString sql = QStringLiteral(
        "select BankBalans.AccountNum, AccountList.AccountHolder, BankBalans.Balans StartSum, "
        "SUM(BankPayReg.PlusSum) TotalPlus, SUM(BankPayReg.MinusSum) TotalMinus, "
        "(BankBalans.Balans + SUM(BankPayReg.PlusSum) - SUM(BankPayReg.MinusSum)) StopSum "
        "from BankBalans LEFT OUTER JOIN AccountList ON AccountList.AccountNum = BankBalans.AccountNum "
        "LEFT OUTER JOIN BankPayReg ON BankPayReg.PayDate = BankBalans.InfoDate and "
        "BankPayReg.AccountNum = BankBalans.AccountNum where BankBalans.InfoDate = ");
    sql += SqlDateLiteral(BalansDate);
    // Only account numbers starting with 2600 are kept; CONCAT turns the number into text for
    // LIKE.
    sql += QStringLiteral("  AND CONCAT(BankBalans.AccountNum) LIKE '2600%'");
    // The trailing space keeps the condition apart from the group by that follows.
    if (!BalansHolderOkpo.isEmpty())
        sql += QStringLiteral(" AND AccountList.AccountOKPO = ") + okpoNumber(BalansHolderOkpo)
               + QLatin1Char(' ');
    sql += QStringLiteral("group by BankBalans.AccountNum order by AccountList.AccountHolder");
    // With OrderByAccount, rows with the same holder come out in account order; without it only a
    // space is added.
    sql += OrderByAccount ? QStringLiteral(", BankBalans.AccountNum ") : QStringLiteral(" ");
    return sql;
}

void BalansChangeView::ReloadBalansChange()
{
    // Captions are set and announced before the query runs, so they are already updated even if
    // opening fails.
    m_holderCaption = holderCaptionText();
    m_dayCaption = dayCaptionText();
    emit captionsChanged();
    m_dataSet->close();
    m_dataSet->setCommandText(statementText());
    m_dataSet->open();
}

void BalansChangeView::ComboBoxBankBalansHolderChange(int index)
{
    // Both lists must reach the index, since text and OKPO are taken from the same position.
    if (index < 0 || index >= m_session.AccountHolderList.size()
        || index >= m_session.BalansHolderOkpoList.size())
        return;
    BalansHolderText = m_session.AccountHolderList.at(index);
    BalansHolderOkpo = m_session.BalansHolderOkpoList.at(index);
    ReloadBalansChange();
}

void BalansChangeView::refresh()
{
    if (m_dataSet->commandText().isEmpty()) {
        ReloadBalansChange();
        return;
    }
    m_dataSet->close();
    m_dataSet->open();
}

QString BalansChangeView::printTitle() const
{
    return m_dayCaption + QStringLiteral("\n\r") + m_holderCaption;
}

BankGridLayout BalansChangeView::gridLayout()
{
    using F = GridColumnDef::Footer;
    auto column = [](const char *field, const QString &title, int width, F footer) {
        GridColumnDef c;
        c.field = QLatin1String(field);
        c.title = title;
        c.width = width;
        c.footer = footer;
        if (footer == F::Sum)
            c.displayFormat = QStringLiteral("### ### ##0.00");
        return c;
    };
    BankGridLayout layout;
    layout.columns = {
        column("AccountHolder", QStringLiteral("Наименование филиала"), 228, F::StaticText),
        column("AccountNum", QStringLiteral("№ счета"), 105, F::None),
        column("StartSum", QStringLiteral("Баланс на начало дня"), 100, F::Sum),
        column("TotalPlus", QStringLiteral("Всего поступлений"), 100, F::Sum),
        column("TotalMinus", QStringLiteral("Всего платежей"), 100, F::Sum),
        column("RezSum", QStringLiteral("Баланс в конце дня"), 100, F::Sum),
    };
    // Column 0 is AccountHolder, whose footer shows a fixed label.
    layout.columns[0].footerText = QStringLiteral("ИТОГО:");
    return layout;
}

double BalansChangeView::footerSum(const DataSet &dataSet, const QString &field)
{
    const int f = dataSet.fieldIndex(field);
    // Example: 0.1 and 0.2 become 1000 and 2000 units, and 3000 / 10000 gives 0.3, where adding
    // the doubles gives 0.30000000000000004.
    qint64 units = 0; // 1/10000
    for (int row = 0; row < dataSet.rowCount(); ++row)
        units += std::llround(dataSet.value(row, f).toDouble() * 10000.0);
    return double(units) / 10000.0;
}
