#include "FooterStrip.h"

#include "DataSetModel.h"
#include "GridTableView.h"

#include <QEvent>
#include <QHeaderView>
#include <QPainter>

namespace {
const int PadX = 3;
}

FooterStrip::FooterStrip(GridTableView *view, DataSetModel *model, QWidget *parent)
    : QWidget(parent), m_view(view), m_model(model)
{
    setObjectName(QStringLiteral("footer"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    updateHeight();
}

void FooterStrip::setColors(const QColor &background, const QColor &text)
{
    m_background = background;
    m_text = text;
    update();
}

void FooterStrip::updateHeight()
{
    QFont bold = font();
    bold.setBold(true);
    setFixedHeight(QFontMetrics(bold).height() + 6);
}

void FooterStrip::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        updateHeight();
    QWidget::changeEvent(event);
}

int FooterStrip::viewportLeft() const
{
    return m_view->viewport()->mapTo(parentWidget(), QPoint(0, 0)).x() - x();
}

QRect FooterStrip::cellRect(int column) const
{
    const QHeaderView *header = m_view->horizontalHeader();
    if (column < 0 || column >= header->count() || header->isSectionHidden(column))
        return QRect();
    const int left = viewportLeft()
                     + (column < m_view->frozenCount() ? header->sectionPosition(column)
                                                       : header->sectionViewportPosition(column));
    return QRect(left, 0, header->sectionSize(column), height());
}

void FooterStrip::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    const int x0 = viewportLeft();
    const int viewportWidth = m_view->viewport()->width();
    const QWidget *indicator = m_view->verticalHeader();
    if (indicator->isVisible())
        p.fillRect(QRect(x0 - indicator->width(), 0, indicator->width(), height()),
                   palette().color(QPalette::Button));
    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    const QColor line = palette().color(QPalette::Mid);
    const int frozen = m_view->frozenCount();
    const int covered = m_view->frozenWidth();
    const int columns = m_model->columnCount();
    // Scrolling cells first, clipped to the part the frozen cells leave; then the frozen ones.
    for (int pass = 0; pass < 2; ++pass) {
        p.save();
        if (pass == 0)
            p.setClipRect(QRect(x0 + covered, 0, viewportWidth - covered, height()));
        else
            p.setClipRect(QRect(x0, 0, viewportWidth, height()));
        for (int c = pass == 0 ? frozen : 0; c < (pass == 0 ? columns : qMin(frozen, columns)); ++c) {
            const QRect r = cellRect(c);
            if (r.isEmpty() || r.right() < x0 || r.left() > x0 + viewportWidth)
                continue;
            p.fillRect(r, m_background);
            p.setPen(line);
            p.drawLine(r.topLeft(), r.topRight());
            p.drawLine(r.topRight(), r.bottomRight());
            p.drawLine(r.bottomLeft(), r.bottomRight());
            const QString text = m_model->footerText(c);
            if (text.isEmpty())
                continue;
            p.setPen(m_text);
            p.drawText(r.adjusted(PadX, 0, -PadX - 1, 0),
                       int(m_model->columnAlignment(c) | Qt::AlignVCenter), text);
        }
        p.restore();
    }
}
