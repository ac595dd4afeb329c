#pragma once

#include <QList>
#include <QPair>
#include <QString>

// Title macros: literal pieces of text ("%[DataDate]", "[PlantName]") and the values that
// replace every occurrence of them just before printing.
using PrintMacroList = QList<QPair<QString, QString>>;

namespace PrintMacros {
// Every occurrence of every macro replaced by its value, in list order.
QString apply(const QString &text, const PrintMacroList &macros);
// The same for a rich-text template: the values are escaped, so data never becomes markup.
QString applyRich(const QString &richText, const PrintMacroList &macros);
} // namespace PrintMacros
