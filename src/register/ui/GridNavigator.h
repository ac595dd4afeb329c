#pragma once

#include <QWidget>

class DataGrid;
class QToolButton;

// The navigator of a grid's data set (the original's DBNavigator): first, prior, next and last
// row, and "Сохранить изменения", which posts the value being edited in the grid.
class GridNavigator : public QWidget
{
    Q_OBJECT
public:
    enum Button { First, Prior, Next, Last, Post };

    GridNavigator(const QString &name, DataGrid *grid, QWidget *parent = nullptr);

    QToolButton *button(Button which) const;
    static QString hint(Button which);

    void first();
    void prior();
    void next();
    void last();
    // Writes the open editor's value through the grid (and so through its before-post rule),
    // then says so: the row's edit ends here.
    void post();

signals:
    void posted();

private:
    void updateButtons();

    DataGrid *m_grid;
    QToolButton *m_buttons[5] = {};
};
