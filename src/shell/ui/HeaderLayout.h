#pragma once

class GridLayoutRegistry;
class QTableView;

// Layout persistence of a plain table view: the width of each column, in the section named after
// the view. Grids with their own layout format register their own functions instead.
class HeaderLayout
{
public:
    static void registerView(GridLayoutRegistry &registry, QTableView *view);
};
