/*
 * Moves a window to the centre of its own screen, or of the primary screen if it has none, with
 * centredOrigin giving the offset on each axis; with no screen at all it stays where it is.
 */
#include "WindowCentering.h"

#include "shell/ScreenCentre.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void CenterOnScreen(QWidget *window)
{
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    window->move(area.left() + centredOrigin(area.width(), window->width()),
                 area.top() + centredOrigin(area.height(), window->height()));
}
