#pragma once

// The origin that centres a window of `windowSize` on a screen of `screenSize` along one axis:
// half the difference, rounded toward zero.
inline int centredOrigin(int screenSize, int windowSize)
{
    return (screenSize - windowSize) / 2;
}
