#pragma once

#include <QApplication>

// The application object: an error that escapes an event handler is shown by the standard error
// display and the message loop goes on.
class QuillaryApplication : public QApplication
{
    Q_OBJECT
public:
    QuillaryApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};
