/*
 * Fills the branch combos, the branch tab bar and the budget month and year selectors found by
 * name under root, and separately the account holder combo; a selector that is absent is skipped.
 */
#include "BranchSelectors.h"

#include "shell/BranchLists.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QTabBar>
#include <QWidget>

QStringList BranchSelectors::branchCombos()
{
    return {QStringLiteral("ComboBoxPlantName"), QStringLiteral("ComboBoxLogPlant"),
            QStringLiteral("ComboBoxCashTarget"), QStringLiteral("ComboBoxBudgetTarget"),
            QStringLiteral("ComboBoxBudMonth")};
}

void BranchSelectors::fill(QWidget *root, const BranchLists &lists, const QDate &today)
{
    for (const QString &name : branchCombos()) {
        if (auto *combo = root->findChild<QComboBox *>(name)) {
            // Blocking signals keeps the clearing and refilling from reporting a selection change;
            // the block ends with each loop pass.
            const QSignalBlocker block(combo);
            combo->clear();
            combo->addItems(lists.comboItems);
            combo->setCurrentIndex(0);
        }
    }
    if (auto *tabs = root->findChild<QTabBar *>(QStringLiteral("TabControlPlantSelect"))) {
        const QSignalBlocker block(tabs);
        // Tabs are removed from the last one down until none is left, then the lists' tabs are
        // added.
        while (tabs->count() > 0)
            tabs->removeTab(tabs->count() - 1);
        for (const QString &tab : lists.tabs)
            tabs->addTab(tab);
        tabs->setCurrentIndex(0);
    }
    if (auto *month = root->findChild<QComboBox *>(QStringLiteral("ComboBoxBudMonthM"))) {
        const QSignalBlocker block(month);
        // January selects index 0 and December index 11.
        month->setCurrentIndex(today.month() - 1);
    }
    if (auto *year = root->findChild<QComboBox *>(QStringLiteral("ComboBoxBudMonthY"))) {
        const QSignalBlocker block(year);
        // The index counts years from 2005, so 2024 selects index 19.
        year->setCurrentIndex(today.year() - 2005);
    }
}

void BranchSelectors::fillAccountHolders(QWidget *root, const QStringList &holders)
{
    if (auto *combo = root->findChild<QComboBox *>(QStringLiteral("ComboBoxBankBalansHolder"))) {
        const QSignalBlocker block(combo);
        combo->clear();
        combo->addItems(holders);
        // Item 0 is selected, as with the branch combos.
        combo->setCurrentIndex(0);
    }
}
