#pragma once

#include "components/TitleLayout.h"

#include <QHeaderView>
#include <QPointer>

// A horizontal header with multi-line titles: "|" in a column title separates levels, and
// neighbouring columns with the same upper levels share one merged cell (TitleLayout). The
// lowest level wraps words to fit its column and may be written upwards. The header of a frozen
// view takes the layout and the height of the main header (setLayoutSource), so both agree.
// No section moving.
class GroupedHeaderView : public QHeaderView
{
    Q_OBJECT
public:
    explicit GroupedHeaderView(QWidget *parent = nullptr);

    // Columns below this index never share a cell with the ones after it.
    void setFrozenCount(int count);
    // The header whose layout and height this one uses (the main view's header).
    void setLayoutSource(GroupedHeaderView *source);
    // Titles are not drawn left of this x (the part covered by the frozen view).
    void setTextLeftLimit(int x);
    // Per column: write the lowest title level upwards.
    void setVerticalTitles(const QVector<bool> &vertical);

    const TitleLayout &titleLayout() const;
    // Recomputes the cells from the model's titles and the hidden sections.
    void rebuildLayout();
    // The y range of title row `row`.
    int rowTop(int row) const;
    int rowHeight(int row) const;

    bool isVerticalTitle(int column) const;

    void setModel(QAbstractItemModel *model) override;
    QSize sizeHint() const override;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    void invalidateHeight();
    void computeHeights() const;
    QRect cellRect(const TitleLayout::Cell &cell) const;

    QPointer<GroupedHeaderView> m_source;
    QVector<QMetaObject::Connection> m_modelConnections;
    TitleLayout m_layout;
    QVector<bool> m_vertical;
    int m_frozenCount = 0;
    int m_textLeftLimit = 0;
    mutable bool m_heightsValid = false;
    mutable int m_lineHeight = 0; // height of an upper title row
    mutable int m_leafHeight = 0; // height of the bottom title row
};
