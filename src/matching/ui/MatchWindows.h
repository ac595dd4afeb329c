#pragma once

#include <QObject>
#include <QPointer>

class QAction;
class TFormMain;
class TFormStatementMatch;

// The statement matching in the main window: the action "Сверка с выписками" of the menu
// "Анализ", shown to users with MatchRight; where the database lacks the tables it stays in the
// menu, disabled, and says so.
class MatchWindows : public QObject
{
    Q_OBJECT
public:
    static MatchWindows *install(TFormMain &form);

    QAction *action() const { return m_action; }
    TFormStatementMatch *window() const;
    void ActionStatementMatchExecute();
    void update();

    static QString noTablesText()
    {
        return QStringLiteral("Сверка с выписками: в базе данных нет ее таблиц (обновление 003_statement_matching.sql).");
    }

private:
    explicit MatchWindows(TFormMain &form);

    TFormMain &m_form;
    QAction *m_action;
    QPointer<TFormStatementMatch> m_window;
};
