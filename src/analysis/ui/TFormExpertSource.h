/*
 * Declares the data-source dialog of the cash-flow analysis. SourceFilter and SourceDescription
 * return the last accepted choice. UpdateSourceControls and ButSetClick serve its radio buttons
 * and its continue button.
 */
#pragma once

#include <QDialog>

class Connection;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

// The counterparty choice of the cash-flow analysis ("Выберите источник данных").
class TFormExpertSource : public QDialog
{
    Q_OBJECT
public:
    TFormExpertSource(Connection &connection, const QString &mainOkpo, QWidget *parent = nullptr);

    QString SourceFilter() const { return m_sourceFilter; }
    QString SourceDescription() const { return m_sourceDescription; }

    void UpdateSourceControls();
    void ButSetClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    Connection &m_connection;
    QString m_mainOkpo;
    QString m_sourceFilter;
    QString m_sourceDescription;
    QRadioButton *m_all;
    QRadioButton *m_oao;
    QRadioButton *m_one;
    QListWidget *m_plants;
    QPushButton *m_selectAll;
    QPushButton *m_clear;
    QLineEdit *m_okpo;
};
