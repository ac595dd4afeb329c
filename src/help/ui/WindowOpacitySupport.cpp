/*
 * Decides opacity support by checking the running Qt platform plugin's name against a fixed list
 * of four.
 */
#include "WindowOpacitySupport.h"

#include <QGuiApplication>
#include <QStringList>

bool PlatformSupportsOpacity()
{
    static const QStringList capable{QStringLiteral("xcb"), QStringLiteral("wayland"), QStringLiteral("windows"),
                                     QStringLiteral("cocoa")};
    return capable.contains(QGuiApplication::platformName());
}
