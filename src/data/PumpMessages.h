#pragma once

// Lets pending window events (paints, timer ticks, clicks) run: ten rounds of the event loop,
// so that events posted by the first round's handlers run too. It never sleeps.
void PumpMessages();
