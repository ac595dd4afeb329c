#pragma once

#include <QWidget>

// "Дождитесь загрузки данных": shown (not modally) around long reloads.
class QLabel;

class TFormWait : public QWidget
{
    Q_OBJECT
public:
    explicit TFormWait(QWidget *parent = nullptr);
    ~TFormWait() override;

    // The one instance made at start-up (null before).
    static TFormWait *instance();

    // A long fetch reports the rows that have arrived (-1: it ended): the window shows the
    // count and the program keeps painting; user input waits until the load is done.
    void showFetchProgress(qint64 rows);
    // A line under the caption about what the load waits for (plain text); empty hides it.
    void showNote(const QString &text);

    // Shows the window, repaints it and lets pending events run; hides it when it ends.
    // Does nothing without an instance.
    class Scope
    {
    public:
        explicit Scope(TFormWait *wait = instance());
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        TFormWait *m_wait;
    };

private:
    QLabel *m_rows;
    QLabel *m_note;
    bool m_shownForFetch = false;
};
