/*
 * Overrides two line-edit hints: the password character becomes '$' and the mask delay zero, so
 * typed characters never show briefly; every other hint goes to the proxied style.
 */
#include "DollarEchoStyle.h"

int DollarEchoStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                               QStyleHintReturn *returnData) const
{
    if (hint == SH_LineEdit_PasswordCharacter)
        return '$';
    if (hint == SH_LineEdit_PasswordMaskDelay)
        return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}
