/*
 * Keeps one status line on stderr in the form "label...tail". begin clears the previous line and
 * draws the label, step appends a running count, and share appends a percent. finish erases the
 * line only when something was drawn. When disabled, it still tracks its state but never writes.
 */
#include "BatchProgress.h"

#include <cstdio>
#include <unistd.h>

BatchProgress::BatchProgress() : m_enabled(::isatty(STDERR_FILENO)) {}

void BatchProgress::begin(const QString &label)
{
    finish();
    m_label = label;
    m_steps = 0;
    draw(QString());
}

void BatchProgress::step()
{
    ++m_steps;
    draw(QStringLiteral(" (%1)").arg(m_steps));
}

void BatchProgress::share(qint64 done, qint64 total)
{
    // A total of zero or less draws nothing; 3 done of 8 draws " 37%" by integer division.
    if (total > 0)
        draw(QStringLiteral(" %1%").arg(done * 100 / total));
}

void BatchProgress::finish()
{
    if (m_enabled && m_drawn) {
        // "\r" returns to the line start and ESC[K erases to its end.
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
    }
    m_drawn = false;
}

WorkProgress BatchProgress::callback()
{
    return [this](qint64 done, qint64 total) {
        share(done, total);
        return true;
    };
}

void BatchProgress::draw(const QString &tail)
{
    if (!m_enabled)
        return;
    std::fprintf(stderr, "\r\033[K%s...%s", qPrintable(m_label), qPrintable(tail));
    std::fflush(stderr);
    m_drawn = true;
}
