#pragma once

#include <QObject>

class QWidget;

// The layout handlers of the main window's panels: the branch combo 20 pixels narrower than its
// panel at 10 from the left, the account holder combo centred in its panel. They run when the
// panels are resized.
class LayoutHandlers : public QObject
{
    Q_OBJECT
public:
    explicit LayoutHandlers(QWidget *root);

    // Watches the panels that exist now (call again after a tab has put its controls in).
    void watchPanels();

    void PanelComboBoxResize();
    void PanelBalansTopResize();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_root;
};
