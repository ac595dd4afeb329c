#pragma once

#include "GridColumnDef.h"
#include "LogViewState.h"

#include <QObject>
#include <QStringList>
#include <QVector>

class Connection;
class DataSet;

// The event log view: builds the query of WorkLog rows for the view state and reopens the grid's
// data set. A record belongs to the interval when it was written during it or concerns a register
// day inside it.
class LogView : public QObject
{
    Q_OBJECT
public:
    explicit LogView(Connection *connection, QObject *parent = nullptr);

    LogViewState &state() { return m_state; }
    const LogViewState &state() const { return m_state; }
    DataSet *SQLClientDataSetLogRead() const { return m_dataSet; }

    // Items of ComboBoxLogKind in order; the first one is the initial choice.
    static QStringList kindItems();
    // LogKindFilter for the combo's text: "Все" means every category.
    static QString kindFilterFor(const QString &comboText);
    void setKindFromCombo(const QString &comboText) { m_state.LogKindFilter = kindFilterFor(comboText); }
    // LogPlantFilter := entry `index` of the branch list; false (nothing changes) when out of range.
    bool setPlantFromIndex(int index, const QStringList &plantPrefixList);
    void setInterval(const QDate &start, const QDate &stop);

    // "за dd.mm.yyyy" or "за период с dd.mm.yyyy по dd.mm.yyyy" for the state's interval.
    QString intervalText() const;
    QString statement() const;

    // Puts the interval text into the label, shows or hides the category column, and reopens the
    // data set. Database errors go to the caller.
    void RefreshLogView();
    QString intervalLabel() const { return m_intervalLabel; } // LabelLogInterval
    bool categoryColumnVisible() const { return m_categoryVisible; }

    // Columns of DBGridEhLog (two text lines per row); MessKind follows categoryColumnVisible().
    QVector<GridColumnDef> columns() const;
    static QString intervalDialogCaption() { return QStringLiteral("Интервал просмотра журнала событий"); }

signals:
    void refreshed();

private:
    LogViewState m_state;
    DataSet *m_dataSet;
    QString m_intervalLabel;
    bool m_categoryVisible = true;
};
