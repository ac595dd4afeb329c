#pragma once

#include <QObject>
#include <QPointer>

class TFormMain;
class TFormSendMessage;
class UserMessages;

// User messages in the main window: ActionSendMessage with its dialog, and the receiving run of
// the message timer (TimerMessageCheck asks for it while connected).
class UserMessaging : public QObject
{
    Q_OBJECT
public:
    // Hooks the action and the timer of `form` (needs its data module); null without one.
    static UserMessaging *install(TFormMain &form);

    UserMessages *messages() const { return m_messages; }
    TFormSendMessage *FormSendMessage() const;

public slots:
    // The recipients from LevelList, the dialog, the sending and its outcome.
    void ActionSendMessageExecute();

private:
    explicit UserMessaging(TFormMain &form);

    TFormMain &m_form;
    UserMessages *m_messages;
    QPointer<TFormSendMessage> m_dialog;
};
