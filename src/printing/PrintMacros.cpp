/*
 * Replaces literal macro keys by their values with QString::replace, one key at a time in list
 * order, so a later key also matches inside an earlier key's value.
 */
#include "PrintMacros.h"

namespace PrintMacros {

QString apply(const QString &text, const PrintMacroList &macros)
{
    QString result = text;
    for (const auto &m : macros)
        if (!m.first.isEmpty())
            result.replace(m.first, m.second);
    return result;
}

QString applyRich(const QString &richText, const PrintMacroList &macros)
{
    PrintMacroList escaped;
    // Keys are escaped too, so they match their escaped form in the markup.
    for (const auto &m : macros)
        escaped.append(qMakePair(m.first.toHtmlEscaped(), m.second.toHtmlEscaped()));
    return PrintMacros::apply(richText, escaped);
}

} // namespace PrintMacros
