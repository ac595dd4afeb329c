#pragma once

// Lets pending window events (paints, timer ticks, clicks) run: up to ten rounds of the event
// loop, so that events posted by the first round's handlers run too; a round with nothing to do
// ends it. It never sleeps.
void PumpMessages();
