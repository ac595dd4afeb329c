/*
 * Sets the caller's flag and counts live guards process-wide; destruction clears the flag and
 * decrements the count.
 */
#include "ComputationGuard.h"

namespace {
int g_running = 0;  // one user-interface thread
}

ComputationGuard::ComputationGuard(bool &running)
    : m_running(running)
{
    m_running = true;
    ++g_running;
}

ComputationGuard::~ComputationGuard()
{
    m_running = false;
    --g_running;
}

bool ComputationGuard::anyRunning()
{
    return g_running > 0;
}
