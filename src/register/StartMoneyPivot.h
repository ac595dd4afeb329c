#pragma once

#include "shell/GridColumnDef.h"

#include <QDate>
#include <QObject>
#include <QStringList>
#include <QVector>
#include <functional>

class Connection;
class DataSet;

// The start balance pivot: one row per branch, one column per bank of `banklist` (the '<Income>'
// row skipped), each cell the branch's start money on that bank, and a total column. The
// statement and the columns follow the bank list at run time.
class StartMoneyPivot : public QObject
{
    Q_OBJECT
public:
    // Pixel width of a text in the grid's font (Arial 8 on a narrow screen).
    using TextWidth = std::function<int(const QString &text)>;

    struct Layout {
        bool narrow = false;
        QString fontFamily; // empty = the grid keeps its font
        int fontPointSize = 0;
        int frozenColumns = 0;
        QVector<GridColumnDef> columns;
    };

    static constexpr int NarrowScreenWidth = 1020; // a screen below this width is narrow
    static QString cellFormat() { return QStringLiteral("## ### ###"); }
    static QString incomeBank() { return QStringLiteral("<Income>"); }

    explicit StartMoneyPivot(Connection *connection, QObject *parent = nullptr);

    DataSet *SQLQueryBankList() const { return m_bankList; }
    DataSet *SQLClientDataSetStartMoney() const { return m_dataSet; }

    // Reopens the bank list, builds the columns (layoutChanged) and the statement for `day`, and
    // opens the pivot. Database errors go to the caller.
    void BuildStartMoneyPivot(const QDate &day, int screenWidth, const TextWidth &textWidth,
                              const QString &stdPlantName);
    const Layout &layout() const { return m_layout; }

    static bool isNarrow(int screenWidth) { return screenWidth < NarrowScreenWidth; }
    // The statement for the bank list rows in order (row i names Bank{i}Money and Bank{i}Sum).
    static QString statement(const QDate &day, const QStringList &bankNames);
    static Layout buildLayout(const QStringList &bankNames, int screenWidth, const TextWidth &textWidth,
                              const QString &stdPlantName);
    // A bank title on a narrow screen: "банк" removed and "." appended (Сбербанк gives Сбер.).
    static QString narrowTitle(const QString &bankName);

signals:
    // The columns were rebuilt; the data set is reopened right after.
    void layoutChanged();

private:
    DataSet *m_bankList;
    DataSet *m_dataSet;
    Layout m_layout;
};
