/*
 * Replaces the message service with a recorder while an instance lives: each shown box's caption,
 * text and icon are appended to shown, and the caller's default button is returned.
 */
#pragma once

#include "shell/MessageService.h"

#include <QList>
#include <QString>

// Records every message box and answers with its default button.
class RecordingMessages : public MessageService
{
public:
    struct Shown {
        QString caption;
        QString text;
        Icon icon;
    };
    QList<Shown> shown;

    Button show(const QString &caption, const QString &text, Icon icon, int, Button defaultButton) override
    {
        shown.append({caption, text, icon});
        return defaultButton;
    }
    QStringList texts() const
    {
        QStringList out;
        for (const Shown &s : shown)
            out.append(s.text);
        return out;
    }

    RecordingMessages() { MessageService::install(this); }
    // Installing null on destruction means the recorder must outlive every box a test expects to
    // catch.
    ~RecordingMessages() override { MessageService::install(nullptr); }
};
