#include "DayRegister.h"

#include "data/DataSet.h"
#include "data/DayData.h"
#include "data/FormatFloat.h"
#include "data/DayConstant.h"

namespace DayRegister {

int blankItems(int paymentCount, int bankCount)
{
    // With 3 banks the limit is 20: 20 payments get no blanks, 22 get 25 - 22 = 3, and 26 get
    // max(0, -1) = 0.
    const int limit = 23 - bankCount;
    if (paymentCount <= limit)
        return 0;
    return qMax(0, 25 - paymentCount);
}

QVector<DayRegisterItem> itemList(const QVector<DayRegisterItem> &payments, int bankCount)
{
    QVector<DayRegisterItem> items;
    const int n = int(payments.size());
    const int blanks = blankItems(n, bankCount);
    items.reserve(n + blanks);
    for (int i = 0; i < n; ++i) {
        // The blanks go just before the last payment, so 21 payments, 3 blanks and the last one
        // make 25 lines. An empty list adds nothing, whatever blankItems returns.
        if (i == n - 1)
            items.insert(items.end(), blanks, DayRegisterItem::empty());
        items.append(payments[i]);
    }
    return items;
}

namespace {

// A NULL amount prints as 0.00.
QString money(const QVariant &value)
{
    return FormatFloat(DayRegisterData::numberFormat(), value.toDouble());
}

QVector<DayRegisterBank> banksOf(const DataSet &ostatok)
{
    QVector<DayRegisterBank> banks;
    // A closed data set gives no bank lines, and itemList then sees a bank count of 0.
    if (!ostatok.isOpen())
        return banks;
    const int name = ostatok.fieldIndex(QStringLiteral("BANK_NAME"));
    const int sum = ostatok.fieldIndex(QStringLiteral("START_SUM"));
    for (int row = 0; row < ostatok.rowCount(); ++row)
        banks.append({ostatok.value(row, name).toString(), money(ostatok.value(row, sum))});
    return banks;
}

// Each line takes the fields of its own row: with all branches on show the numbers repeat from
// branch to branch, and a look-up by number would print the first branch's payment each time.
QVector<DayRegisterItem> paymentsOf(const DataSet &payments)
{
    QVector<DayRegisterItem> items;
    if (!payments.isOpen())
        return items;
    const int npp = payments.fieldIndex(QStringLiteral("NPP"));
    const int komu = payments.fieldIndex(QStringLiteral("KOMU"));
    const int subject = payments.fieldIndex(QStringLiteral("SUBJECT"));
    const int paySum = payments.fieldIndex(QStringLiteral("PAY_SUM"));
    const int bank = payments.fieldIndex(QStringLiteral("BANK"));
    for (int row = 0; row < payments.rowCount(); ++row) {
        DayRegisterItem item;
        item.npp = payments.value(row, npp).toString();
        item.komu = payments.value(row, komu).toString();
        item.subject = payments.value(row, subject).toString();
        item.paySum = money(payments.value(row, paySum));
        item.bank = payments.value(row, bank).toString();
        items.append(item);
    }
    return items;
}

} // namespace

DayRegisterData fromDay(const DayData *dayData, const Captions &captions)
{
    DayRegisterData data;
    data.branchName = captions.branchName;
    data.day = captions.day;
    data.startTotal = FormatFloat(DayRegisterData::numberFormat(), captions.startTotal);
    data.payTotal = FormatFloat(DayRegisterData::numberFormat(), captions.payTotal);
    data.incomeSum = captions.incomeSum;
    data.dayOstatok = captions.dayOstatok;
    // The totals are formatted before this return, so they print even without the data module.
    if (!dayData)
        return data;
    data.banks = banksOf(*dayData->SQLClientDataSetOstatok());
    // The bank count comes from the lines actually read, so the item rule follows the printed bank
    // lines.
    data.items = itemList(paymentsOf(*dayData->SQLClientDataSetDayData()), int(data.banks.size()));
    // GetDayConstant leaves the text alone when the constants are not loaded at all.
    GetDayConstant(dayData, QStringLiteral("DirFIO"), data.dirFio);
    GetDayConstant(dayData, QStringLiteral("BuhgFIO"), data.buhgFio);
    return data;
}

} // namespace DayRegister
