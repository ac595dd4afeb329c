#pragma once

#include <QString>
#include <stdexcept>

// A failure the tool reports as its one line on stderr, with the exit code it ends with.
class BatchError : public std::runtime_error
{
public:
    enum Code { Usage = 2, Login = 3, Rights = 4, Failed = 1 };

    BatchError(Code code, const QString &message)
        : std::runtime_error(message.toStdString()), m_code(code), m_message(message) {}

    Code code() const { return m_code; }
    QString message() const { return m_message; }

private:
    Code m_code;
    QString m_message;
};
