#pragma once

#include "components/NamedColors.h"

#include <QSize>

class LevelGraphCore;
struct LevelGraphLook;
class QPainter;
class QPen;
class QFont;
class QString;

// Draws the level graph's picture: background, scales, graphs and cursor, in the pixel
// coordinates of the picture (the axes' region must be calculated for it).
class LevelGraphPainter
{
public:
    LevelGraphPainter(QPainter &painter, const LevelGraphCore &core, const LevelGraphLook &look);

    // Unless transparent or noFill, the whole area in BackColor; then the plot region.
    void PaintBackGround(QSize area, bool noFill);
    // The white area with the border pen around it and around the region (plain export).
    void PaintPlainFrame(QSize area);
    void PaintXScale(int pictureWidth);
    void PaintYScale();
    void PaintGraphs();
    void PaintMultiGraph();
    void PaintCursor();

private:
    void drawText(const QFont &font, TColor color, int left, int top, const QString &text);
    void verticalLine(int x, const QPen &pen);
    void paintLegend(double t, int x);

    QPainter &m_p;
    const LevelGraphCore &m_core;
    const LevelGraphLook &m_look;
};
