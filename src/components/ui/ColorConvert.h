#pragma once

#include "components/NamedColors.h"
#include "components/PenIni.h"

#include <QColor>
#include <QPen>

// Between the components' colours and pens as ini files keep them and Qt's.
QColor ToQColor(TColor color);
TColor FromQColor(const QColor &color);
QPen ToQPen(const PenAttributes &pen);
PenAttributes FromQPen(const QPen &pen);
// A pen of one colour, width 1, solid.
QPen SolidPen(TColor color, int width = 1);
