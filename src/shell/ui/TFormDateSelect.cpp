/*
 * Builds the one-calendar day dialog. The OK button and activating a day both accept it, and
 * callers read selectedDate afterwards. The latest dialog built is kept in a static QPointer that
 * instance returns. Every show resets the calendar to today and centres the window, so no earlier
 * choice carries over.
 */
#include "TFormDateSelect.h"

#include "DialogStyle.h"

#include "WindowCentering.h"

#include <QCalendarWidget>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QPointer<TFormDateSelect> &current()
{
    // The QPointer becomes null when the dialog is deleted, so instance never returns a deleted
    // dialog.
    static QPointer<TFormDateSelect> p;
    return p;
}
} // namespace

TFormDateSelect::TFormDateSelect(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_calendar(new QCalendarWidget(this))
{
    setObjectName(QStringLiteral("FormDateSelect"));
    setWindowTitle(QStringLiteral("Выбор даты просмотра"));
    applyCalendarDialogStyle(this, QColor(0x80, 0x00, 0x80));

    auto *prompt = new QLabel(QStringLiteral("Выберите дату просмотра:"), this);
    // The font family is requested by name; Qt substitutes another if that family is not
    // installed.
    QFont big(QStringLiteral("DejaVu Serif"));
    big.setPointSize(16);
    big.setBold(true);
    prompt->setFont(big);
    prompt->setAlignment(Qt::AlignCenter);
    prompt->setWordWrap(true);
    // The minimum width keeps the wrapped prompt from shrinking to a narrow column beside the
    // calendar.
    prompt->setMinimumWidth(170);

    m_calendar->setObjectName(QStringLiteral("MonthCalendar1"));
    m_calendar->setGridVisible(true);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // A double click (or Enter) on a day chooses it.
    connect(m_calendar, &QCalendarWidget::activated, this, &QDialog::accept);

    auto *ok = new QPushButton(QStringLiteral("Продолжить"), this);
    ok->setObjectName(QStringLiteral("ButOK"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Отменить"), this);
    cancel->setObjectName(QStringLiteral("ButCancel"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *top = new QHBoxLayout();
    top->addWidget(prompt, 1);
    top->addWidget(m_calendar);
    auto *buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    adjustSize();
    current() = this;
}

TFormDateSelect::~TFormDateSelect() = default;

TFormDateSelect *TFormDateSelect::instance()
{
    return current();
}

QDate TFormDateSelect::selectedDate() const
{
    return m_calendar->selectedDate();
}

void TFormDateSelect::showEvent(QShowEvent *event)
{
    // The selection returns to today on every show, not only the first.
    m_calendar->setSelectedDate(QDate::currentDate());
    QDialog::showEvent(event);
    // The window is centred after the base handler on each show, so a dialog the user moved comes
    // back to the centre.
    CenterOnScreen(this);
}
