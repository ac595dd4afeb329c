#include "DialogMessageService.h"

#include <QApplication>
#include <QMessageBox>

namespace {
QMessageBox::Icon boxIcon(MessageService::Icon icon)
{
    switch (icon) {
    case MessageService::Icon::Information: return QMessageBox::Information;
    case MessageService::Icon::Warning: return QMessageBox::Warning;
    case MessageService::Icon::Error: return QMessageBox::Critical;
    case MessageService::Icon::Question: return QMessageBox::Question;
    case MessageService::Icon::None: break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButton boxButton(MessageService::Button button)
{
    switch (button) {
    case MessageService::Button::Ok: return QMessageBox::Ok;
    case MessageService::Button::Cancel: return QMessageBox::Cancel;
    case MessageService::Button::Yes: return QMessageBox::Yes;
    case MessageService::Button::No: return QMessageBox::No;
    }
    return QMessageBox::NoButton;
}

const MessageService::Button allButtons[] = {MessageService::Button::Ok, MessageService::Button::Cancel,
                                            MessageService::Button::Yes, MessageService::Button::No};
} // namespace

std::unique_ptr<QMessageBox> DialogMessageService::build(const QString &caption, const QString &text, Icon icon,
                                                         int buttons, Button defaultButton)
{
    // The texts break lines with LF CR, which is one line break on screen, not two.
    const QString shown = QString(text).replace(QLatin1String("\n\r"), QLatin1String("\n"));
    auto box = std::make_unique<QMessageBox>(boxIcon(icon), caption, shown, QMessageBox::NoButton,
                                             QApplication::activeWindow());
    // Texts carry names and messages from the database: never rendered as rich text.
    box->setTextFormat(Qt::PlainText);
    for (Button b : allButtons)
        if (buttons & int(b))
            box->addButton(boxButton(b));
    if (box->buttons().isEmpty())
        box->addButton(QMessageBox::Ok);
    box->setDefaultButton(boxButton(defaultButton));
    return box;
}

MessageService::Button DialogMessageService::show(const QString &caption, const QString &text, Icon icon,
                                                  int buttons, Button defaultButton)
{
    const auto box = build(caption, text, icon, buttons, defaultButton);
    const int answer = box->exec();
    for (Button b : allButtons)
        if (answer == boxButton(b))
            return b;
    // Closed with Esc or the close box: the cancelling answer the box offers.
    if (buttons & int(Button::Cancel))
        return Button::Cancel;
    if (buttons & int(Button::No))
        return Button::No;
    return Button::Ok;
}
