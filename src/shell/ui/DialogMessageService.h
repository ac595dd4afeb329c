#pragma once

#include "shell/MessageService.h"

#include <memory>

class QMessageBox;

// The message service of the running program: a modal message box over the active window.
class DialogMessageService : public MessageService
{
public:
    Button show(const QString &caption, const QString &text, Icon icon, int buttons,
                 Button defaultButton) override;
    bool askText(const QString &caption, const QString &prompt, QString &text) override;

    // The box as it will be shown.
    static std::unique_ptr<QMessageBox> build(const QString &caption, const QString &text, Icon icon, int buttons,
                                              Button defaultButton);
    // The text as the box shows it: every kind of line break (LF CR, CR LF, CR, LF) is one break.
    static QString shownText(const QString &text);
};
