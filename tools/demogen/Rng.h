#pragma once

#include <QtGlobal>

#include <iterator>

// splitmix64: tiny, and its output is fixed by the algorithm alone, so a seed gives the same data
// with every compiler and library version (the std distributions do not promise that).
class Rng
{
public:
    explicit Rng(quint64 seed) : m_state(seed) {}
    // An independent stream for one purpose, so that adding data elsewhere does not shift it.
    Rng(quint64 seed, quint64 stream) : m_state(seed * 0x9E3779B97F4A7C15ull ^ (stream + 0x632BE59BD9B4E019ull))
    {
        next();
    }

    quint64 next()
    {
        quint64 z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // Uniform in [lo, hi]; the modulo bias is irrelevant for demo data.
    qint64 range(qint64 lo, qint64 hi)
    {
        if (hi <= lo)
            return lo;
        return lo + qint64(next() % quint64(hi - lo + 1));
    }

    bool percent(int p) { return range(0, 99) < p; }

    template<typename List>
    const auto &pick(const List &list)
    {
        return list[int(range(0, qint64(std::size(list)) - 1))];
    }

private:
    quint64 m_state;
};
