#pragma once

#include "BankGridLayout.h"
#include "BankLinesState.h"

#include <QObject>
#include <QString>

class BalansChangeView;
class Connection;
class DataSet;

// The statement lines of the tab "&4 Банковксие выписки": builds the statement and the caption
// from the view state and reopens SQLClientDataSetBankPayReg. Every reload also refreshes the
// balance change view, when one is attached.
class BankLinesView : public QObject
{
    Q_OBJECT
public:
    explicit BankLinesView(Connection *connection, QObject *parent = nullptr,
                           const QDate &today = QDate::currentDate());

    BankLinesState &state() { return m_state; }
    const BankLinesState &state() const { return m_state; }

    DataSet *dataSet() const { return m_dataSet; }
    // The text of LabelBankLinesCaption after the last reload (also the text printed above the grid).
    QString caption() const { return m_caption; }

    void setBalansChangeView(BalansChangeView *view) { m_balans = view; }

    // Rebuilds statement and caption and reopens the data set; a database error goes to the caller
    // (the data set then stays closed).
    void ButBankReloadClick();

    // A title click: orders by the column's field (ascending) and reloads. Fields that are not
    // columns of the grid are ignored.
    void DBGridEhBankPayRepTitleClick(const QString &field);

    static QString statementText(const BankLinesState &state, const QString &table = QStringLiteral("BankPayReg"));
    static QString captionText(const BankLinesState &state);

    // The columns of DBGridEhBankPayRep.
    static BankGridLayout gridLayout();

signals:
    void captionChanged(const QString &caption);

private:
    BankLinesState m_state;
    DataSet *m_dataSet;
    QString m_caption;
    BalansChangeView *m_balans = nullptr;
};
