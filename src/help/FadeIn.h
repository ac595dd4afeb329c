#pragma once

// The fade-in of the about and splash windows: the opacity (0..255) rises by `step` per tick
// while it is below `limit`, then jumps to 255 and the fade ends.
class FadeIn
{
public:
    constexpr FadeIn(int step, int limit) : m_step(step), m_limit(limit) {}

    static constexpr FadeIn about() { return FadeIn(20, 236); }
    static constexpr FadeIn splash() { return FadeIn(30, 226); }

    constexpr int next(int alpha) const { return alpha < m_limit ? alpha + m_step : 255; }
    static constexpr bool finished(int alpha) { return alpha >= 255; }

private:
    int m_step;
    int m_limit;
};
