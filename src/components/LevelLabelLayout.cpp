#include "LevelLabelLayout.h"

#include <cmath>

namespace LevelLabelLayout {

int XLabelLeft(int x, int width, int regionRight)
{
    int left = x - width / 2;
    if (left < 0)
        left = 2;
    if (left + width > regionRight)
        left = regionRight - width - 2;
    return left;
}

int MinXLabelLeft(int regionLeft, int xf, int width)
{
    int left = regionLeft - width / 2;
    if (xf - width / 2 - 10 < left + width)
        left = xf - width / 2 - width - 10;
    if (left < 0)
        left = 2;
    return left;
}

int MaxXLabelLeft(int regionRight, int width, int pictureWidth)
{
    int left = regionRight - width / 8;
    if (left + width > pictureWidth)
        left = pictureWidth - width - 2;
    return left;
}

double FirstYLabel(double yMin, double yMax, double step)
{
    // nearbyint rounds halves to even under the default rounding mode.
    double v = step * std::nearbyint((yMin + yMax) / 2 / step);
    // A step far below the range cannot keep this going: stop once v no longer moves.
    for (int n = 0; n < 100000 && v - step > yMin && v - step != v; ++n)
        v -= step;
    return v;
}

} // namespace LevelLabelLayout
