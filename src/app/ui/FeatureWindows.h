#pragma once

// Registers the windows and tab contents of the program's features with the start-up, each at its
// place in the creation order.
void RegisterFeatureWindows();
