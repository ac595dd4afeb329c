#pragma once

#include "shell/MessageService.h"

#include <QList>
#include <QQueue>
#include <QStringList>
#include <functional>
#include <optional>

// A message service for tests: records every box shown and answers questions from a queue.
// Installs itself on construction and removes itself on destruction. A question asked with an
// empty queue (or after pressEnter()) gets the box's default button, as Enter would.
class ScriptedMessages : public MessageService
{
public:
    struct Shown {
        QString caption;
        QString text;
        Icon icon = Icon::None;
        int buttons = 0;
        Button defaultButton = Button::Ok;
        Button answer = Button::Ok;
    };

    ScriptedMessages() { MessageService::install(this); }
    ~ScriptedMessages() override
    {
        if (MessageService::instance() == this)
            MessageService::install(nullptr);
    }
    ScriptedMessages(const ScriptedMessages &) = delete;
    ScriptedMessages &operator=(const ScriptedMessages &) = delete;

    // Queues the answer to the next question.
    void answer(Button button) { m_answers.enqueue(button); }
    // Queues "Enter": the next question gets its default button.
    void pressEnter() { m_answers.enqueue(std::nullopt); }

    Button show(const QString &caption, const QString &text, Icon icon, int buttons,
                Button defaultButton) override
    {
        Button chosen = defaultButton;
        if (buttons != int(Button::Ok) && !m_answers.isEmpty()) {
            const std::optional<Button> next = m_answers.dequeue();
            if (next)
                chosen = *next;
        }
        shown.append({caption, text, icon, buttons, defaultButton, chosen});
        if (onShow)
            onShow(text);
        return chosen;
    }

    // Queues the text typed at the next askText; a null optional cancels it.
    void answerText(const std::optional<QString> &text) { m_texts.enqueue(text); }
    bool askText(const QString &caption, const QString &prompt, QString &text) override
    {
        const std::optional<QString> next = m_texts.isEmpty() ? std::nullopt : m_texts.dequeue();
        shown.append({caption, prompt, Icon::Question, int(Button::Ok) | int(Button::Cancel), Button::Ok,
                      next ? Button::Ok : Button::Cancel});
        if (!next)
            return false;
        text = *next;
        return true;
    }

    QStringList texts() const
    {
        QStringList out;
        for (const Shown &s : shown)
            out.append(s.text);
        return out;
    }
    int pendingAnswers() const { return m_answers.size(); }
    void clear()
    {
        shown.clear();
        m_answers.clear();
        m_texts.clear();
    }

    QList<Shown> shown;
    // Runs while a box is "open" (after it is recorded): what a timer or a pump would do then.
    std::function<void(const QString &text)> onShow;

private:
    QQueue<std::optional<Button>> m_answers;
    QQueue<std::optional<QString>> m_texts;
};
