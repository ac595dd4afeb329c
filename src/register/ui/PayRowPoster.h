#pragma once

#include <QObject>
#include <QVariantList>
#include <functional>

class PayGrid;

// The edit of one payment row, posted as a whole: the grid's edits of a row are kept in its data
// set and saved together (one UPDATE, one log record) when the user leaves the row, presses Enter
// on its last editable cell, saves with the navigator, or leaves the grid for another grid or tab.
class PayRowPoster : public QObject
{
    Q_OBJECT
public:
    // Saves `row` of the grid's data set; false when it was refused.
    using Save = std::function<bool(int row)>;

    PayRowPoster(PayGrid *grid, Save save);

    // An edit of `row` passed into the data set.
    void edited(int row);
    // Saves the pending row now, if there is one.
    void post();
    bool hasPending() const { return m_row >= 0; }

private:
    // Saves after the event that asked for it is done (the view may still be moving its cursor).
    void postLater();
    QVariantList keyOf(int row) const;

    PayGrid *m_grid;
    Save m_save;
    int m_row = -1;
    QVariantList m_key;
    bool m_posting = false;
};
