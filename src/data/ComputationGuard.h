#pragma once

// Marks a computation that lets window events run while it works (PumpMessages, fetch progress).
// A window keeps one flag per computation it runs and checks it first: a second click that comes
// in through the pump is ignored instead of starting a second run inside the first. Timers that
// open boxes or write to the database ask anyRunning() and wait, so nothing modal or written
// lands inside a computation's transaction.
class ComputationGuard
{
public:
    // Sets `running` for the guard's lifetime; the caller has checked that it was clear.
    explicit ComputationGuard(bool &running);
    ~ComputationGuard();
    ComputationGuard(const ComputationGuard &) = delete;
    ComputationGuard &operator=(const ComputationGuard &) = delete;

    // True while any guarded computation of the process runs.
    static bool anyRunning();

private:
    bool &m_running;
};
