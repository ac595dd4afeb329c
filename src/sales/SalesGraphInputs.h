#pragma once

#include <QDate>
#include <QString>

// What the sales graph window shows: a branch, or one customer of it, over an interval.
struct SalesGraphInputs {
    QString GraphPlantPrefix;
    QDate GraphDateStart = QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1);
    QDate GraphDateStop = QDate::currentDate();
    QString GraphObjectName;
    qint64 GraphCustomerOKPO = -1; // negative: the whole branch
};
