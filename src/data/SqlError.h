#pragma once

#include <QString>
#include <stdexcept>

// A failed statement or connection: the server's text, its native error code and the statement.
class SqlError : public std::runtime_error
{
public:
    SqlError(const QString &message, int nativeCode = 0, const QString &statement = QString())
        : std::runtime_error(message.toStdString()), m_message(message), m_nativeCode(nativeCode),
          m_statement(statement) {}

    QString message() const { return m_message; }
    int nativeCode() const { return m_nativeCode; }
    QString statement() const { return m_statement; }

private:
    QString m_message;
    int m_nativeCode;
    QString m_statement;
};
