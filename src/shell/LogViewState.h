#pragma once

#include <QDate>
#include <QString>

// What the event log tab shows: an interval of days, a category and a branch, and the sort column.
struct LogViewState {
    QDate LogIntervalStart;
    QDate LogIntervalStop;
    QString LogKindFilter;  // empty = every category
    QString LogPlantFilter; // empty = every branch
    QString LogOrderField = QStringLiteral("RecordTime");

    // After each day selection: that day, edits only, every branch, by record time.
    void resetToDay(const QDate &day)
    {
        LogIntervalStart = day;
        LogIntervalStop = day;
        LogKindFilter = QStringLiteral("Редактирование");
        LogPlantFilter.clear();
        LogOrderField = QStringLiteral("RecordTime");
    }
};
