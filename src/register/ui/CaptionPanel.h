#pragma once

#include <QFrame>

class QLabel;

// The top panel of the start money and movement tabs: the caption (company name set by the main
// window) and, under it, "на " and the day on show.
class CaptionPanel : public QFrame
{
    Q_OBJECT
public:
    CaptionPanel(const QString &captionName, const QString &dayName, QWidget *parent = nullptr);

    QLabel *caption() const { return m_caption; }
    QLabel *day() const { return m_day; }

private:
    QLabel *m_caption;
    QLabel *m_day;
};
