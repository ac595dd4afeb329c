#pragma once

#include "shell/MessageService.h"

#include <QStringList>

// The message service of the tool: no window, every text shown by the shared logic is kept (the
// tool reports the last one as its error line); questions are answered Yes, since running a
// command is the confirmation.
class BatchMessages : public MessageService
{
public:
    Button show(const QString &caption, const QString &text, Icon icon, int buttons, Button defaultButton) override;

    QStringList shown() const { return m_shown; }
    QString lastText() const { return m_shown.isEmpty() ? QString() : m_shown.last(); }

private:
    QStringList m_shown;
};
