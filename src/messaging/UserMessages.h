#pragma once

#include <QDateTime>
#include <QObject>
#include <QVariant>
#include <QVector>
#include <functional>

class Connection;
class DataSet;
struct Session;

// Short messages between users through table Messages. Sending writes one row addressed to a
// login name; the message timer's run shows every row addressed to the session's user, one box
// per row, and deletes each row once its box is closed.
class UserMessages : public QObject
{
    Q_OBJECT
public:
    // One row of Messages as read; null columns stay null.
    struct Received {
        QVariant FromVal;
        QVariant ToVal;
        QVariant WriteTime;
        QVariant Message;
        QVariant FromFIO;
    };
    enum class SendResult { NoRecipient, Failed, Sent };
    using Clock = std::function<QDateTime()>;

    static constexpr int MaxMessageLength = 199;
    // Characters as the server counts them: code points, not UTF-16 units.
    static int characterCount(const QString &text);

    UserMessages(Connection &connection, const Session &session, QObject *parent = nullptr);

    // The moment written as WriteTime (the local clock unless replaced).
    void setClock(Clock clock);

    // Inserts one row from the session's user; false when the statement fails.
    bool SendUserMessage(const QString &recipient, const QString &text);
    // Sends and tells the user the outcome. Without a recipient nothing is written: no client
    // would ever read a row addressed to nobody.
    SendResult send(const QString &recipient, const QString &text);

    // The receiving run of the message timer: the rows addressed to the user, each shown and then
    // deleted. Does nothing while a previous run still shows its boxes; errors end it silently.
    // Returns the number of messages shown.
    int CheckMessages();
    bool busy() const { return m_busy; }

    DataSet &SQLClientDataSetMessageCheck() { return *m_check; }
    // The statement object of the insert and the deletes; its command text is the last statement.
    DataSet &SQLDataSetMessageSend() { return *m_send; }

    static QString insertStatement(const QString &from, const QString &to, const QDateTime &at,
                                   const QString &text, const QString &fromFio);
    static QString checkStatement(const QString &userName, const QString &table = QStringLiteral("Messages"));
    // Deletes exactly the shown row: every column must match, and one row at most goes, so that a
    // second message of the same second is not taken with it.
    static QString deleteStatement(const QString &userName, const Received &message,
                                   const QString &table = QStringLiteral("Messages"));
    static QString shownText(const QString &fromFio, const QString &message);

    static QString sendCaption() { return QStringLiteral("Отправка сообщения"); }
    static QString sentText() { return QStringLiteral("Сообщение отправлено успешно."); }
    static QString failedText() { return QStringLiteral("Ошибка отправки сообщения."); }
    static QString noRecipientText() { return QStringLiteral("Выберите получателя сообщения."); }
    static QString receivedCaption() { return QStringLiteral("Сообщение"); }

private:
    void runSend(const QString &sql);
    QVector<Received> fetchReceived();

    Connection &m_connection;
    const Session &m_session;
    DataSet *m_check;
    DataSet *m_send;
    Clock m_clock;
    bool m_busy = false;
};
