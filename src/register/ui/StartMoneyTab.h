#pragma once

#include <QFont>
#include <QWidget>
#include <functional>

class CaptionPanel;
class DataGrid;
class QDate;
class QFontMetrics;
class QLabel;
class StartMoneyPivot;
class TFormMain;

// The tab "&1 Остатки на начало дня": the start balance pivot of the day, one row per branch and
// one column per bank of the bank list, built anew for every day (BuildStartMoneyPivot).
class StartMoneyTab : public QWidget
{
    Q_OBJECT
public:
    // The width of the screen the narrow-screen rules look at.
    using ScreenWidth = std::function<int()>;

    // Needs the form's data module (the connection of the pivot).
    explicit StartMoneyTab(TFormMain &form, QWidget *parent = nullptr);

    StartMoneyPivot *pivot() const { return m_pivot; }
    DataGrid *DBGridEhStartMoney() const { return m_grid; }
    QLabel *LabelTab1Caption() const;
    QLabel *LabelCurDateStart() const;

    // The screen's width by default.
    void setScreenWidth(ScreenWidth source) { m_screenWidth = std::move(source); }
    int screenWidth() const;

    // Rebuilds the columns (from the bank list, for the screen width, in the grid's font) and
    // reopens the pivot for CurrentDay. Database errors go to the caller.
    void BuildStartMoneyPivot();
    void showDay(const QDate &day);

private:
    void applyLayout();
    void fitRowLines(const QFontMetrics &metrics);

    TFormMain &m_form;
    StartMoneyPivot *m_pivot;
    CaptionPanel *m_top;
    DataGrid *m_grid;
    QFont m_designFont;
    ScreenWidth m_screenWidth;
};
