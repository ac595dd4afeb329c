#pragma once

#include <QString>

// The filter value of a combo item "value -> name": the text before the first " ->", or the whole
// text when it has no arrow.
QString ValueBeforeArrow(const QString &text);
