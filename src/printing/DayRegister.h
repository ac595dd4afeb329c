#pragma once

#include <QDate>
#include <QString>
#include <QVector>

class DayData;

// One bank line of the printed day register: the bank and its balance at the start of the day.
struct DayRegisterBank {
    QString name;
    QString startSum; // formatted
};

// One line of the register's payment table. A blank line is printed empty and without borders.
struct DayRegisterItem {
    QString npp; // the item text (the payment's NPP)
    QString komu;
    QString subject;
    QString paySum; // formatted
    QString bank;
    bool blank = false;

    static DayRegisterItem empty()
    {
        DayRegisterItem item;
        item.blank = true;
        return item;
    }
};

// What the printed day register ("Реестр текущих платежей") of a branch shows.
struct DayRegisterData {
    // The labels for the signatures show these until a day's constants have been read.
    static QString dirFioDesignText() { return QStringLiteral("DirFIO"); }
    static QString buhgFioDesignText() { return QStringLiteral("BuhgFIO"); }
    static QString numberFormat() { return QStringLiteral("## ### ##0.00"); } // DayReportNumberFormat
    // Pages after the first repeat the column heads when the table has more items than this.
    static constexpr int ContinuationItems = 15;

    QString branchName;
    QDate day;
    QVector<DayRegisterBank> banks;
    QVector<DayRegisterItem> items; // payments with the blank lines of the item rule
    QString startTotal;
    QString payTotal;
    QString incomeSum;  // the expected income as the view shows it
    QString dayOstatok; // the expected end-of-day balance as the view shows it
    QString dirFio = dirFioDesignText();
    QString buhgFio = buhgFioDesignText();

    QString dayText() const { return day.toString(QStringLiteral("dd.MM.yyyy")); }
    // "Отчет за dd.mm.yyyy": names the preview window and the print job.
    QString title() const { return QStringLiteral("Отчет за ") + dayText(); }
    bool hasContinuationHeader() const { return items.size() > ContinuationItems; }
};

namespace DayRegister {

// The item list for `payments` under `bankCount` bank lines: when there are more payments than
// 23 - bankCount, 25 - n blank items go before the last payment (none from 25 on), so that the last
// payment falls on line 25 and goes to the next page together with the totals.
QVector<DayRegisterItem> itemList(const QVector<DayRegisterItem> &payments, int bankCount);
int blankItems(int paymentCount, int bankCount);

// What the window shows beside the day's data sets.
struct Captions {
    QString branchName;    // the branch on show
    QDate day;             // CurrentDay
    double startTotal = 0; // the footer sum of the start balances
    double payTotal = 0;   // the sum of the day's payments as loaded
    QString incomeSum;     // the expected income as shown
    QString dayOstatok;    // the expected end-of-day balance as shown
};

// Fills the register from the loaded day: the bank lines of SQLClientDataSetOstatok, the payments
// of SQLClientDataSetDayData in their order, the day's constants DirFIO and BuhgFIO. Without a data
// module (nullptr) only the captions are filled and the signatures keep their design texts.
DayRegisterData fromDay(const DayData *dayData, const Captions &captions);

} // namespace DayRegister
