#pragma once

#include "printing/GridSource.h"

#include <QString>

// Progress of long work on the terminal: one line on stderr rewritten in place, only when stderr
// is a terminal (a cron job's mail gets no progress noise).
class BatchProgress
{
public:
    BatchProgress();
    explicit BatchProgress(bool enabled) : m_enabled(enabled) {}
    ~BatchProgress() { finish(); }

    bool enabled() const { return m_enabled; }
    // A new piece of work.
    void begin(const QString &label);
    // One step of a computation of unknown length (a statement sent).
    void step();
    // A share of a known length.
    void share(qint64 done, qint64 total);
    // Clears the line.
    void finish();

    // For the printers and exporters; never cancels.
    WorkProgress callback();

private:
    void draw(const QString &tail);

    bool m_enabled;
    bool m_drawn = false;
    QString m_label;
    qint64 m_steps = 0;
};
