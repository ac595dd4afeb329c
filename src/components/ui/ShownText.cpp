/*
 * Makes text from the database or a file display literally in Qt widgets. toolTip escapes text
 * only when Qt's heuristic would take it for rich text. chartText always turns text into HTML,
 * with entities, <br> breaks and protected blanks. plain switches a label to plain-text format.
 * The three functions keep no state.
 */
#include "ShownText.h"

#include <QLabel>
#include <QTextDocument>

QString ShownText::toolTip(const QString &text)
{
    // Text that does not look like markup is returned unchanged. Otherwise the pre-wrap paragraph
    // keeps the escaped text's spaces and line breaks, which rich text would fold.
    if (!Qt::mightBeRichText(text))
        return text;
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

QString ShownText::chartText(const QString &text)
{
    QString plain = text;
    // CRLF is replaced before a lone CR, so "a\r\nb" yields one break, not two.
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    plain.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Rich text folds runs of blanks and drops them at a line's ends: every blank that is not a
    // single one between words stays as a non-breaking space.
    QString out;
    out.reserve(plain.size() + 16);
    for (int i = 0; i < plain.size(); ++i) {
        const QChar c = plain.at(i);
        if (c == QLatin1Char(' ')) {
            // A blank stays a plain space only when both neighbours exist and are neither blanks
            // nor line ends. For example, "a b" keeps its space, "a  b" gives two &nbsp;, and a
            // blank at index 0 or at the end is always &nbsp;.
            const bool single = i > 0 && plain.at(i - 1) != QLatin1Char(' ') && plain.at(i - 1) != QLatin1Char('\n')
                                && i + 1 < plain.size() && plain.at(i + 1) != QLatin1Char(' ')
                                && plain.at(i + 1) != QLatin1Char('\n');
            out += single ? QStringLiteral(" ") : QStringLiteral("&nbsp;");
        } else if (c == QLatin1Char('\n')) {
            out += QStringLiteral("<br>");
        } else if (c == QLatin1Char('<')) {
            out += QStringLiteral("&lt;");
        } else if (c == QLatin1Char('>')) {
            out += QStringLiteral("&gt;");
        } else if (c == QLatin1Char('&')) {
            out += QStringLiteral("&amp;");
        } else if (c == QLatin1Char('"')) {
            out += QStringLiteral("&quot;");
        } else {
            out += c;
        }
    }
    return out;
}

QLabel *ShownText::plain(QLabel *label)
{
    // The label is dereferenced, so it must not be null. Returning the same pointer lets the call
    // wrap a construction expression.
    label->setTextFormat(Qt::PlainText);
    return label;
}
