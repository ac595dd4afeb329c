#pragma once

// A pause that keeps the window painted: runs a local event loop for the time given. User input
// waits in the queue until the pause ends, so a click cannot start a second run of the caller.
class EventLoopWait
{
public:
    static void wait(int milliseconds);
};
