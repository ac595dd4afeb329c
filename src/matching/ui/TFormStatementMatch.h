#pragma once

#include "matching/MatchView.h"

#include <QWidget>

class Connection;
class DataSet;
class MatchRowsModel;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
struct Session;

// The window "Сверка с выписками": the days and the branch, the register's payments and the bank
// lines with their states, the candidates of the chosen one with a tick or a cross per score part,
// the decisions, and the totals per account.
class TFormStatementMatch : public QWidget
{
    Q_OBJECT
public:
    TFormStatementMatch(Connection &connection, const Session &session, const DataSet *plantList,
                        QWidget *parent = nullptr);

    // Sets the days and the branch (empty: all) and runs the matching.
    void setScope(const QDate &from, const QDate &to, const QString &plantPrefix);
    void ButMatchRunClick();
    void ButConfirmClick();
    void ButRejectClick();
    void ButHandMatchClick();
    void ButUnmatchClick();
    void ButMarkClick();

    MatchView &view() { return m_view; }

private:
    void fillBranches();
    void showAll();
    void showCandidatesOfLine();
    void showCandidatesOfPayment();
    int currentLine() const;    // index into the outcome's lines, -1 when none
    int currentPayment() const;
    template <typename Work> void act(Work work);

    const Session &m_session;
    const DataSet *m_plantList;
    MatchView m_view;
    QDateEdit *m_from;
    QDateEdit *m_to;
    QComboBox *m_branch;
    QTableView *m_paymentGrid;
    QTableView *m_lineGrid;
    QTableView *m_candidateGrid;
    QTableView *m_footerGrid;
    MatchRowsModel *m_payments;
    MatchRowsModel *m_lines;
    MatchRowsModel *m_candidates;
    MatchRowsModel *m_footer;
    QLineEdit *m_reason;
    QLabel *m_caption;
    QVector<MatchView::CandidateRef> m_shownCandidates;
    bool m_candidatesOfLine = true;
};
