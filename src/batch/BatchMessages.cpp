/*
 * Records every text and answers Yes whenever Yes is among the offered buttons, Ok otherwise.
 */
#include "BatchMessages.h"

MessageService::Button BatchMessages::show(const QString &, const QString &text, Icon, int buttons, Button)
{
    m_shown.append(text);
    if (buttons & int(Button::Yes))
        return Button::Yes;
    return Button::Ok;
}
