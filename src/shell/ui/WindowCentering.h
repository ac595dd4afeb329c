#pragma once

class QWidget;

// Moves a top-level window to the centre of its screen.
void CenterOnScreen(QWidget *window);
