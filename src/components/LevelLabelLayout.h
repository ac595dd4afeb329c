#pragma once

// Where the level graph puts its labels; text widths come from the caller's font metrics.
namespace LevelLabelLayout {

// A time label centred on column x, kept from starting left of 0 and from passing regionRight.
int XLabelLeft(int x, int width, int regionRight);
// The label of the start time left of the first net line (xf: that line's column minus 2).
int MinXLabelLeft(int regionLeft, int xf, int width);
// The label of the stop time at the right end, inside the picture.
int MaxXLabelLeft(int regionRight, int width, int pictureWidth);
// The first value label: the multiple of step nearest the middle, moved down while the next
// lower multiple stays above yMin.
double FirstYLabel(double yMin, double yMax, double step);

} // namespace LevelLabelLayout
