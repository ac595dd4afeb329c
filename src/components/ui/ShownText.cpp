#include "ShownText.h"

#include <QLabel>
#include <QTextDocument>

QString ShownText::toolTip(const QString &text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

QLabel *ShownText::plain(QLabel *label)
{
    label->setTextFormat(Qt::PlainText);
    return label;
}
