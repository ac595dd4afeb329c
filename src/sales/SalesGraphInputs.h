#pragma once

#include <QDate>
#include <QString>

// What the sales graph window shows: a branch, or one customer of it, over an interval.
struct SalesGraphInputs {
    QString GraphPlantPrefix;
    QDate GraphDateStart = QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1);
    QDate GraphDateStop = QDate::currentDate();
    QString GraphObjectName;
    // The customer's registration code as the server's decimal text: the column is DECIMAL(20,0),
    // and codes above 2^63 - 1 fit no 64-bit integer. Empty or negative: the whole branch.
    QString GraphCustomerOKPO;

    // The code when it names a customer (plain decimal digits), otherwise empty.
    QString customerCode() const
    {
        for (const QChar c : GraphCustomerOKPO)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return QString();
        return GraphCustomerOKPO;
    }
    bool forCustomer() const { return !customerCode().isEmpty(); }
};
