#pragma once

#include <QDate>
#include <QStringList>

class QWidget;
struct BranchLists;

// Puts the branch and account holder lists into the selectors that exist under `root` (found by
// name, so a tab's selectors are filled as soon as the tab is there). Filling a selector is not
// a choice of the user: no change signal is sent.
class BranchSelectors
{
public:
    static QStringList branchCombos();
    static void fill(QWidget *root, const BranchLists &lists, const QDate &today);
    static void fillAccountHolders(QWidget *root, const QStringList &holders);
};
