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
    enum class Result { Done, AccessDenied };

    BalanceDynamics(Connection &connection, const QString &userName);

    // Runs between the steps of the computation (the window lets pending events run).
    void setPump(std::function<void()> pump) { m_pump = std::move(pump); }

    // The computation. AccessDenied when the first delete is refused (nothing changed); any
    // later failure throws SqlError after rolling back.
    Result compute(const QString &plantPrefix, const QDate &start, const QDate &stop);

    // Statements sent by the last compute (for the benchmark).
    int statementCount() const { return m_statements; }

    // The work table as the grid and charts read it, filtered on the client to the login's rows.
    void openGraph(DataSet &graph) const;

    // An amount as "########0": rounded half away from zero to a whole number.
    static QString SqlAmount(double value);

    static inline const QString DeniedText = QStringLiteral("Отказано в доступе.");
    static inline const QString NoAccessText = QStringLiteral("Доступ к этой информации для Вашей учетной записи запрещен.");

private:
    void exec(const QString &sql);
    QString dayFilter(const QString &column, const QString &plantPrefix, const QDate &start, const QDate &stop) const;
    QString rowKey(const QVariant &day) const;

    Connection &m_connection;
    QString m_userName;
    std::function<void()> m_pump;
    int m_statements = 0;
};
