#pragma once

#include <QHeaderView>

// The narrow column left of the rows (the original's indicator): a triangle marks the current
// row; no row numbers. Its fixed section size is the grid's row height.
class IndicatorHeader : public QHeaderView
{
    Q_OBJECT
public:
    explicit IndicatorHeader(QWidget *parent = nullptr);

    void setCurrentRow(int row);
    int currentRow() const { return m_currentRow; }

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    int m_currentRow = -1;
};
