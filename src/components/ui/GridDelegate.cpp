/*
 * Customises drawing and editing of cells whose model is a DataSetModel, reading each column's
 * definition through the index's model. initStyleOption decides wrapping and top alignment and
 * keeps the colour callback's colour in selected cells. createEditor, setEditorData and
 * setModelData pair a combo box for columns with a pick list, mapping between shown texts and
 * stored values, with a frameless line edit for every other column. The event filter turns an
 * unmodified Enter in an editor into commit, close and enterPressed.
 */
#include "GridDelegate.h"

#include "DataSetModel.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

const DataSetModel *gridModel(const QModelIndex &index)
{
    // Null for an index of any other model; callers then use plain behaviour.
    return qobject_cast<const DataSetModel *>(index.model());
}

const PickList *pickListOf(const QModelIndex &index)
{
    const DataSetModel *model = gridModel(index);
    // A non-grid model, an index past the defined columns or an empty pick list all give null, so
    // such a cell gets the line edit.
    if (!model || index.column() >= model->columnCountDefined())
        return nullptr;
    const PickList &list = model->column(index.column()).pickList;
    return list.isEmpty() ? nullptr : &list;
}

} // namespace

GridDelegate::GridDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

void GridDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const DataSetModel *model = gridModel(index);
    // Several lines per row force wrapping in every column; otherwise the column's own wordWrap
    // decides, and the flag is cleared when neither holds.
    const bool wrap = m_rowLines > 1
                      || (model && index.column() < model->columnCountDefined()
                          && model->column(index.column()).wordWrap);
    if (wrap)
        option->features |= QStyleOptionViewItem::WrapText;
    else
        option->features &= ~QStyleOptionViewItem::WrapText;
    if (m_rowLines > 1)
        option->displayAlignment = (option->displayAlignment & Qt::AlignHorizontal_Mask) | Qt::AlignTop;
    // The callback's colour holds in the selected cell too (red rows stay red).
    if (option->state & QStyle::State_Selected) {
        const QVariant own = index.data(DataSetModel::CellColorRole);
        if (own.isValid())
            option->palette.setColor(QPalette::HighlightedText, own.value<QColor>());
    }
}

QWidget *GridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    Q_UNUSED(option);
    if (const PickList *list = pickListOf(index)) {
        auto *combo = new QComboBox(parent);
        combo->addItems(list->texts);
        combo->setFrame(false);
        combo->setMaxVisibleItems(17);
        return combo;
    }
    auto *edit = new QLineEdit(parent);
    edit->setFrame(false);
    return edit;
}

void GridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        const PickList *list = pickListOf(index);
        // The stored value is looked up in the list; a value not in it gives -1, no selection.
        combo->setCurrentIndex(list ? list->indexOfValue(index.data(Qt::EditRole)) : -1);
        return;
    }
    if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
        // A key that started the edit is typed into the editor after this.
        edit->setText(index.data(Qt::EditRole).toString());
        // Selecting all lets the key that started the edit replace the old text instead of adding
        // to it.
        edit->selectAll();
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void GridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        const PickList *list = pickListOf(index);
        // With nothing chosen the field is left as it is; otherwise the stored value, not the
        // shown text, is written.
        if (list && combo->currentIndex() >= 0)
            model->setData(index, list->valueAt(combo->currentIndex()), Qt::EditRole);
        return;
    }
    if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
        model->setData(index, edit->text(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

void GridDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
    Q_UNUSED(index);
    // The editor covers exactly the cell.
    editor->setGeometry(option.rect);
}

bool GridDelegate::eventFilter(QObject *object, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && m_enterMovesNext) {
        auto *key = static_cast<QKeyEvent *>(event);
        auto *editor = qobject_cast<QWidget *>(object);
        if (editor && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && !(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
            // Commit comes first so setModelData has written the value before the editor closes,
            // and listeners of enterPressed see it posted; returning true keeps the key from the
            // editor.
            emit commitData(editor);
            emit closeEditor(editor, QAbstractItemDelegate::NoHint);
            emit enterPressed();
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}
