#pragma once

#include <QColor>
#include <QWidget>

class DataSetModel;
class GridTableView;

// The footer row of a DataGrid, painted under the rows: one cell per visible column, lined up
// with the columns above, frozen cells fixed and the others moving with the horizontal scroll.
// Texts come from DataSetModel::footerText (the column's display format applied to the raw sum).
// A text wider than its cell is never cut silently: it is elided at the left ("…052 059.55"),
// and hovering the cell shows the whole text.
class FooterStrip : public QWidget
{
    Q_OBJECT
public:
    FooterStrip(GridTableView *view, DataSetModel *model, QWidget *parent);

    void setColors(const QColor &background, const QColor &text);
    QColor background() const { return m_background; }
    QColor textColor() const { return m_text; }
    // The cell of a column in this widget's coordinates (empty for a hidden column).
    QRect cellRect(int column) const;
    // The text painted in a column's cell: the footer text, elided at the left when it is wider
    // than the cell (empty for a hidden column).
    QString shownText(int column) const;
    // The hint of a column's cell: the whole footer text when the cell shows it elided, else empty.
    QString fullTextHint(int column) const;
    int columnAt(int x) const; // -1 outside every cell
    void updateHeight();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    int viewportLeft() const;
    QFont textFont() const;
    QRect textRect(const QRect &cell) const;

    GridTableView *m_view;
    DataSetModel *m_model;
    QColor m_background = QColor(255, 255, 0);
    QColor m_text = QColor(0, 0, 128);
};
