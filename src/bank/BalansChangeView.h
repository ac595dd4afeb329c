#pragma once

#include "BankGridLayout.h"

#include <QDate>
#include <QObject>
#include <QString>

class Connection;
class DataSet;
struct Session;

// The balance change of the own 2600 accounts for one day (tab "&5 Изменения баланса"): start
// balance from BankBalans, the day's credits and debits from BankPayReg and the end balance
// RezSum calculated on the client, optionally for the accounts of one holder (OKPO).
class BalansChangeView : public QObject
{
    Q_OBJECT
public:
    BalansChangeView(Connection *connection, const Session &session, QObject *parent = nullptr,
                     const QDate &today = QDate::currentDate());

    QDate BalansDate;
    QString BalansHolderText;
    QString BalansHolderOkpo; // empty = all holders
    // Rows of one holder ordered by account too: a saved file is the same on every run.
    bool OrderByAccount = false;

    DataSet *dataSet() const { return m_dataSet; }

    // Texts of LabelBankBalansHolder and LabelBankBalansDay after the last ReloadBalansChange.
    QString holderCaption() const { return m_holderCaption; }
    QString dayCaption() const { return m_dayCaption; }
    // The text printed above the grid: day line, line feed and carriage return, holder line.
    QString printTitle() const;

    // Builds captions and statement from the state and reopens the data set.
    void ReloadBalansChange();

    // The holder combo's item `index` was chosen (items and OKPOs from the session's holder
    // lists); a negative index or one outside the lists changes nothing.
    void ComboBoxBankBalansHolderChange(int index);

    // Run by every reload of the statement lines: reopens the data set with its current statement,
    // or builds it for BalansDate when it has never been built.
    void refresh();

    QString holderCaptionText() const;
    QString dayCaptionText() const;
    QString statementText() const;

    // The columns of DBGridEhBalansChange.
    static BankGridLayout gridLayout();

    // A footer sum: fixed point with four decimals over the visible rows, NULL read as 0.
    static double footerSum(const DataSet &dataSet, const QString &field);

signals:
    void captionsChanged();

private:
    const Session &m_session;
    DataSet *m_dataSet;
    QString m_holderCaption;
    QString m_dayCaption;
};
