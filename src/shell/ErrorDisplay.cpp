/*
 * Shows errors in one OK-only error box whose caption is kept in a function-local static. SQL
 * errors show their own message, other standard exceptions their what() text, and anything else an
 * empty text. guard wraps a handler so that an error escaping it ends up here.
 */
#include "ErrorDisplay.h"

#include "MessageService.h"
#include "data/SqlError.h"

namespace {
QString &storedTitle()
{
    static QString title;
    return title;
}
} // namespace

void ErrorDisplay::setTitle(const QString &title)
{
    storedTitle() = title;
}

QString ErrorDisplay::title()
{
    return storedTitle();
}

void ErrorDisplay::show(const std::exception &error)
{
    if (const auto *sql = dynamic_cast<const SqlError *>(&error))
        showText(sql->message());
    else
        showText(QString::fromLocal8Bit(error.what()));
}

void ErrorDisplay::showText(const QString &text)
{
    Messages().show(title(), text, MessageService::Icon::Error, int(MessageService::Button::Ok),
                    MessageService::Button::Ok);
}

void ErrorDisplay::guard(const std::function<void()> &handler)
{
    try {
        handler();
    } catch (const std::exception &error) {
        show(error);
    } catch (...) {
        // A non-standard exception carries no text, so the box shows the caption alone.
        showText(QString());
    }
}
