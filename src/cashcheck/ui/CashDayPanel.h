#pragma once

#include "cashcheck/CashProjection.h"

#include <QHash>
#include <QStringList>
#include <QWidget>
#include <optional>

class Connection;
class QLabel;
class QTableWidget;
class QToolButton;

// Above the payments of one branch's day: the expected end balance per bank (start, income,
// allowed payments, end, end without the income, the limit, green / amber / red) and, when the
// day changed after its approval, the mark "Изменено после утверждения" with what changed.
// Hidden where the database keeps no cash checks and for all branches at once.
class CashDayPanel : public QWidget
{
    Q_OBJECT
public:
    explicit CashDayPanel(QWidget *parent = nullptr);

    // Reads the day from the server. Database errors go to the caller; the panel is then hidden.
    void refresh(Connection &connection, const QDate &day, const QString &plantPrefix);
    void clear();

    bool active() const { return m_active; }
    // The bank's balance after an allowed expense (by NPP), and whether it is below the limit.
    std::optional<double> balanceAfter(int npp) const;
    bool belowLimit(int npp) const;
    QStringList changes() const { return m_changes; }

    QTableWidget *GridCashProjection() const { return m_grid; }
    QLabel *LabelApprovalChanged() const { return m_changed; }
    QToolButton *ButApprovalChanges() const { return m_showChanges; }

    static QStringList columnTitles();

signals:
    void refreshed();

private:
    void fill(const CashProjection &projection);
    void showChanges();

    QTableWidget *m_grid;
    QLabel *m_changed;
    QToolButton *m_showChanges;
    bool m_active = false;
    QHash<int, double> m_balance;
    QHash<int, bool> m_below;
    QStringList m_changes;
};
