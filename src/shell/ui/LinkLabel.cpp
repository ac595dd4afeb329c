/*
 * Styles a QLabel as a link under the given object name. A left-button release that ends inside
 * the label is turned into the clicked signal.
 */
#include "LinkLabel.h"

#include "components/ui/ShownText.h"

#include <QMouseEvent>

LinkLabel::LinkLabel(const QString &name, QWidget *parent) : QLabel(parent)
{
    setObjectName(name);
    ShownText::plain(this);
    setCursor(Qt::PointingHandCursor);
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0xFF));
    setPalette(pal);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    // Because the release position is checked, a press that is dragged off the label and released
    // outside it emits nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}
