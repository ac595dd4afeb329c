/*
 * Builds a row of five tool buttons that move a DataGrid's current row or commit its open editor.
 * Whenever the grid reports a row change, the four move buttons are re-enabled to match the
 * current row and row count. Post ends an edit and then emits posted for whoever saves the row.
 */
#include "GridNavigator.h"

#include "components/ui/DataGrid.h"
#include "components/ui/GridTableView.h"
#include "data/DataSet.h"

#include <QAbstractItemDelegate>
#include <QHBoxLayout>
#include <QStyle>
#include <QToolButton>

GridNavigator::GridNavigator(const QString &name, DataGrid *grid, QWidget *parent) : QWidget(parent), m_grid(grid)
{
    setObjectName(name);
    struct Info {
        const char *name;
        QStyle::StandardPixmap icon;
        void (GridNavigator::*handler)();
    };
    // Entry i becomes m_buttons[i] and is cast to Button for its hint, so the order here must
    // match the Button enum.
    const Info infos[] = {{"NavFirst", QStyle::SP_MediaSkipBackward, &GridNavigator::first},
                          {"NavPrior", QStyle::SP_MediaSeekBackward, &GridNavigator::prior},
                          {"NavNext", QStyle::SP_MediaSeekForward, &GridNavigator::next},
                          {"NavLast", QStyle::SP_MediaSkipForward, &GridNavigator::last},
                          {"NavPost", QStyle::SP_DialogApplyButton, &GridNavigator::post}};
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    for (int i = 0; i < 5; ++i) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(infos[i].name));
        b->setIcon(style()->standardIcon(infos[i].icon));
        b->setToolTip(hint(Button(i)));
        b->setAutoRaise(false);
        b->setFixedSize(28, 24);
        // The post button takes the focus, so an open editor hands its value over first.
        b->setFocusPolicy(i == Post ? Qt::StrongFocus : Qt::NoFocus);
        const auto handler = infos[i].handler;
        // The member pointer is captured by value so each button calls its own handler.
        connect(b, &QToolButton::clicked, this, [this, handler] { (this->*handler)(); });
        layout->addWidget(b);
        m_buttons[i] = b;
    }
    layout->addStretch(1);
    connect(m_grid, &DataGrid::currentRowChanged, this, &GridNavigator::updateButtons);
    updateButtons();
}

QToolButton *GridNavigator::button(Button which) const
{
    return m_buttons[which];
}

QString GridNavigator::hint(Button which)
{
    switch (which) {
    case First: return QStringLiteral("Первая запись");
    case Prior: return QStringLiteral("Предыдущая запись");
    case Next: return QStringLiteral("Следующая запись");
    case Last: return QStringLiteral("Последняя запись");
    case Post: return QStringLiteral("Сохранить изменения");
    }
    return QString();
}

void GridNavigator::first()
{
    m_grid->setCurrentRow(0);
}

void GridNavigator::prior()
{
    // Prior and next rely on updateButtons having disabled their buttons at the first and last
    // row.
    m_grid->setCurrentRow(m_grid->currentRow() - 1);
}

void GridNavigator::next()
{
    m_grid->setCurrentRow(m_grid->currentRow() + 1);
}

void GridNavigator::last()
{
    // Without a data set nothing moves.
    if (const DataSet *ds = m_grid->dataSet())
        m_grid->setCurrentRow(ds->rowCount() - 1);
}

void GridNavigator::post()
{
    GridTableView *view = m_grid->view();
    if (QWidget *editor = view->indexWidget(view->currentIndex())) {
        QAbstractItemDelegate *delegate = view->itemDelegateForIndex(view->currentIndex());
        // Commit first, then close the editor, so the edited value reaches the grid before the
        // editor goes.
        emit delegate->commitData(editor);
        // The commit may have reloaded the rows and dropped the editor already.
        if (view->indexWidget(view->currentIndex()) == editor)
            emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
    // Emitted even with no open editor, so a listener can still save a row edited earlier.
    emit posted();
}

void GridNavigator::updateButtons()
{
    const DataSet *ds = m_grid->dataSet();
    // A missing or closed data set counts as no rows and disables all four move buttons; the post
    // button is left to the owner. E.g. with 3 rows and row 2 current, First and Prior are on,
    // Next and Last off.
    const int rows = ds && ds->isOpen() ? ds->rowCount() : 0;
    const int row = m_grid->currentRow();
    m_buttons[First]->setEnabled(rows > 0 && row > 0);
    m_buttons[Prior]->setEnabled(rows > 0 && row > 0);
    m_buttons[Next]->setEnabled(rows > 0 && row < rows - 1);
    m_buttons[Last]->setEnabled(rows > 0 && row < rows - 1);
}
