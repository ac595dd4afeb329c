#pragma once

#include <QLabel>

// A label that acts as a link: hand cursor, blue underlined text, and a click signal (the
// interval labels and the caption lines that open a selector).
class LinkLabel : public QLabel
{
    Q_OBJECT
public:
    explicit LinkLabel(const QString &name, QWidget *parent = nullptr);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};
