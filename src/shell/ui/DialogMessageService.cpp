/*
 * Shows the service's messages and text questions as modal Qt dialogs over the active window.
 * build turns the caption, text, icon and button mask into a QMessageBox. show runs that box and
 * maps the answer back to a Button. askText runs a small dialog with a label, a line edit and
 * OK/Cancel. shownText normalises the line breaks for both.
 */
#include "DialogMessageService.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QMessageBox>

namespace {
QMessageBox::Icon boxIcon(MessageService::Icon icon)
{
    // None, and any value not listed, gives a box without an icon.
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

// Buttons are added to the box and answers are matched in this order.
const MessageService::Button allButtons[] = {MessageService::Button::Ok, MessageService::Button::Cancel,
                                            MessageService::Button::Yes, MessageService::Button::No};
} // namespace

QString DialogMessageService::shownText(const QString &text)
{
    // The questions break their lines with LF CR, other texts with CR LF or LF: each is one break.
    QString out = text;
    // LF CR is replaced first; if the lone CR were replaced before it, "a\n\rb" would become two
    // breaks instead of one.
    out.replace(QLatin1String("\n\r"), QLatin1String("\n"));
    out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return out;
}

std::unique_ptr<QMessageBox> DialogMessageService::build(const QString &caption, const QString &text, Icon icon,
                                                         int buttons, Button defaultButton)
{
    auto box = std::make_unique<QMessageBox>(boxIcon(icon), caption, shownText(text), QMessageBox::NoButton,
                                             QApplication::activeWindow());
    // Server errors, addresses and names go into these texts: shown as written, never as HTML.
    box->setTextFormat(Qt::PlainText);
    for (Button b : allButtons)
        if (buttons & int(b))
            box->addButton(boxButton(b));
    // An empty button mask still leaves an Ok button, so the box can be closed.
    if (box->buttons().isEmpty())
        box->addButton(QMessageBox::Ok);
    box->setDefaultButton(boxButton(defaultButton));
    return box;
}

MessageService::Button DialogMessageService::show(const QString &caption, const QString &text, Icon icon,
                                                  int buttons, Button defaultButton)
{
    const auto box = build(caption, text, icon, buttons, defaultButton);
    // exec returns the standard button that was pressed, which is matched against the four mapped
    // buttons.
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

bool DialogMessageService::askText(const QString &caption, const QString &prompt, QString &text)
{
    // The dialog lives on the stack and owns the label, edit, button box and layout as its
    // children.
    QDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(caption);
    auto *label = new QLabel(shownText(prompt), &dialog);
    label->setTextFormat(Qt::PlainText); // bank names and amounts, shown as written
    label->setWordWrap(true);
    // The edit starts with the caller's text, and that text is changed only when the dialog is
    // accepted.
    auto *edit = new QLineEdit(text, &dialog);
    // The object name lets the edit be found by name.
    edit->setObjectName(QStringLiteral("EditAskedText"));
    // At most 250 characters can be typed.
    edit->setMaxLength(250);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(label);
    layout->addWidget(edit);
    layout->addWidget(buttons);
    dialog.setMinimumWidth(480);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    text = edit->text();
    return true;
}
