#pragma once

#include <QString>

// Every message box and question of the program goes through this service, so that tests can
// answer questions and read what was shown. The application installs the real (dialog) one.
class MessageService
{
public:
    enum class Icon { None, Information, Warning, Error, Question };
    enum class Button { Ok = 1, Cancel = 2, Yes = 4, No = 8 };

    virtual ~MessageService() = default;

    // Shows text with a caption and icon and the given buttons (an OR of Button values);
    // returns the button chosen. defaultButton is the one Enter presses.
    virtual Button show(const QString &caption, const QString &text, Icon icon, int buttons,
                        Button defaultButton) = 0;

    // Asks for a line of text (a reason): `text` holds what was typed; false when cancelled. The
    // prompt is shown as written. Without a window nothing can be typed: cancelled.
    virtual bool askText(const QString &caption, const QString &prompt, QString &text)
    {
        Q_UNUSED(caption);
        Q_UNUSED(prompt);
        Q_UNUSED(text);
        return false;
    }

    // Shortcuts.
    void error(const QString &text, const QString &caption = QStringLiteral("Ошибка"))
    {
        show(caption, text, Icon::Error, int(Button::Ok), Button::Ok);
    }
    void warning(const QString &text, const QString &caption = QStringLiteral("Внимание"))
    {
        show(caption, text, Icon::Warning, int(Button::Ok), Button::Ok);
    }
    void information(const QString &text, const QString &caption)
    {
        show(caption, text, Icon::Information, int(Button::Ok), Button::Ok);
    }
    // Yes/No question; true for Yes.
    bool question(const QString &text, const QString &caption, Button defaultButton = Button::Yes)
    {
        return show(caption, text, Icon::Question, int(Button::Yes) | int(Button::No), defaultButton)
               == Button::Yes;
    }

    // The installed service (never null once the application or a test has installed one).
    static MessageService *instance();
    static void install(MessageService *service);
};

// Shorthand for MessageService::instance().
inline MessageService &Messages() { return *MessageService::instance(); }
