#pragma once

// Lets pending window events (paints, timer ticks, clicks) run once; it never sleeps.
void PumpMessages();
