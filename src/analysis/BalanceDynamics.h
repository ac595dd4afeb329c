#pragma once

#include <QDate>
#include <QString>
#include <functional>

class Connection;
class DataSet;

// The balance dynamics: fills the login's rows of the work table calctemp for one branch (empty
// code: all branches) over an interval, day by day from the client, and reads them back.
// The whole computation is one transaction: a failure leaves the previous rows as they were.
class BalanceDynamics
{
public:
    enum class Result { Done, AccessDenied, LoginTooLong };

    BalanceDynamics(Connection &connection, const QString &userName);

    // Runs between the steps of the computation (the window lets pending events run).
    void setPump(std::function<void()> pump) { m_pump = std::move(pump); }

    // The computation. AccessDenied when the first delete is refused, LoginTooLong when the
    // login does not fit calctemp.UserName (a database not yet upgraded; the server would cut it
    // silently): nothing changed in both cases. Any later failure throws SqlError after rolling back.
    Result compute(const QString &plantPrefix, const QDate &start, const QDate &stop);

    // The message of the last refusal (DeniedText or the long login's text).
    QString refusalText() const { return m_refusal; }

    // Statements sent by the last compute (for the benchmark).
    int statementCount() const { return m_statements; }

    // The work table as the grid and charts read it, filtered on the client to the login's rows.
    void openGraph(DataSet &graph) const;

    // An amount as "########0": rounded half away from zero to a whole number.
    static QString SqlAmount(double value);

    static inline const QString DeniedText = QStringLiteral("Отказано в доступе.");
    static QString LoginTooLongText(int width);
    static inline const QString NoAccessText = QStringLiteral("Доступ к этой информации для Вашей учетной записи запрещен.");

private:
    void exec(const QString &sql);
    QString dayFilter(const QString &column, const QString &plantPrefix, const QDate &start, const QDate &stop) const;
    QString rowKey(const QVariant &day) const;
    // Characters calctemp.UserName holds on this server; -1 when the server does not say.
    int userNameWidth();

    Connection &m_connection;
    QString m_userName;
    std::function<void()> m_pump;
    int m_statements = 0;
    QString m_refusal;
};
