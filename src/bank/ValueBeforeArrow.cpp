/*
 * Cuts a combo item at its first " ->", so "123 -> Name" gives "123".
 */
#include "ValueBeforeArrow.h"

QString ValueBeforeArrow(const QString &text)
{
    const int arrow = text.indexOf(QLatin1String(" ->"));
    return arrow < 0 ? text : text.left(arrow);
}
