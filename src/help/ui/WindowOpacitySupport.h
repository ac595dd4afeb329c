#pragma once

// Whether the windowing system can show translucent top-level windows (the fade-in needs it).
bool PlatformSupportsOpacity();
