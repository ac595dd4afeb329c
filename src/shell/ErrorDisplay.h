#pragma once

#include <QString>
#include <exception>
#include <functional>

// The application's standard display of an error that escaped a handler: a box with the
// application title as caption, the error's text and the error icon.
class ErrorDisplay
{
public:
    static void setTitle(const QString &title);
    static QString title();

    static void show(const std::exception &error);
    static void showText(const QString &text);

    // Runs a handler; an error that escapes it is shown here and the program goes on.
    static void guard(const std::function<void()> &handler);
};
