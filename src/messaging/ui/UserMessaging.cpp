/*
 * Connects the main window's ActionSendMessage and its messageCheckRequested signal to a
 * UserMessages object, and runs the send dialog. The sender and recipient lists are filled in, the
 * dialog runs modally, and on OK the chosen login and text go to UserMessages::send. UserMessages
 * is a child of the messaging object, which is a child of the form, as is the dialog.
 */
#include "UserMessaging.h"

#include "TFormSendMessage.h"
#include "messaging/MessageRecipients.h"
#include "messaging/UserMessages.h"
#include "shell/ErrorDisplay.h"
#include "shell/TDataModuleMySQL.h"
#include "shell/ui/ModalRunner.h"
#include "shell/ui/TFormMain.h"

#include <QAction>
#include <QLineEdit>

UserMessaging::UserMessaging(TFormMain &form)
    : QObject(&form), m_form(form),
      m_messages(new UserMessages(form.dataModule()->SQLConnection1(), form.session(), this)),
      m_dialog(new TFormSendMessage(&form))
{
}

UserMessaging *UserMessaging::install(TFormMain &form)
{
    // Without a data module there is no SQL connection to build UserMessages on.
    if (!form.dataModule())
        return nullptr;
    auto *messaging = new UserMessaging(form);
    connect(form.action(QStringLiteral("ActionSendMessage")), &QAction::triggered, messaging,
            [messaging] { ErrorDisplay::guard([messaging] { messaging->ActionSendMessageExecute(); }); });
    UserMessages *messages = messaging->m_messages;
    connect(&form, &TFormMain::messageCheckRequested, messages, [messages] { messages->CheckMessages(); });
    return messaging;
}

TFormSendMessage *UserMessaging::FormSendMessage() const
{
    return m_dialog;
}

void UserMessaging::ActionSendMessageExecute()
{
    // m_dialog is a QPointer, so it reads null once the dialog has been deleted.
    if (!m_dialog || !m_form.dataModule())
        return;
    m_dialog->EditFrom()->setText(m_form.session().UserFIO);
    const MessageRecipients recipients =
        MessageRecipients::load(m_form.dataModule()->SQLClientDataSetLevelList());
    m_dialog->RecipientNames = recipients.RecipientNames;
    m_dialog->RecipientLogins = recipients.RecipientLogins;
    m_dialog->FormShow();
    if (ModalRunner::exec(*m_dialog) != QDialog::Accepted)
        return;
    m_messages->send(m_dialog->SelectedRecipient, m_dialog->messageText());
}
