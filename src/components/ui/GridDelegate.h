#pragma once

#include <QStyledItemDelegate>

// Draws and edits the cells of a DataGrid: word wrap per column (always with several text
// lines per row), the font colour callback's colour also in the selected cell, an in-place text
// editor or a drop-down list for a column with a pick list (texts shown, values stored), and
// Enter that posts the edit and asks to move on to the next cell.
// Each view gets its own delegate (Qt's rule); the columns come from the DataSetModel.
class GridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit GridDelegate(QObject *parent = nullptr);

    void setRowLines(int lines) { m_rowLines = lines; }
    void setEnterMovesNext(bool on) { m_enterMovesNext = on; }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

signals:
    // Enter was pressed in an editor after its value was posted.
    void enterPressed();

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    int m_rowLines = 1;
    bool m_enterMovesNext = true;
};
