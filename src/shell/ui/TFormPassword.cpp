/*
 * Builds the modal login dialog: a name box filled in from the logged-on user and a password box
 * drawn through its own echo style. It checks the name before accepting. accept() is reached
 * through the button box, and a refused name keeps the dialog open with the focus on the name.
 * Each showing recentres the window and moves the focus to the password box, so the filled-in name
 * stays and only the password needs typing.
 */
#include "TFormPassword.h"

#include "DollarEchoStyle.h"
#include "WindowCentering.h"
#include "shell/LoggedOnUser.h"
#include "shell/MessageService.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFormPassword::TFormPassword(QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_login(new QLineEdit(this)), m_password(new QLineEdit(this))
{
    setObjectName(QStringLiteral("FormPassword"));
    setWindowTitle(QStringLiteral("Подключение к данным по реестру"));
    setModal(true);

    m_login->setObjectName(QStringLiteral("EditLogin"));
    m_login->setText(LoggedOnUserName(99));
    m_password->setObjectName(QStringLiteral("EditPassword"));
    // The style is parented to the dialog so that it is deleted with it, because the line edit
    // uses the style but does not own it.
    auto *echo = new DollarEchoStyle();
    echo->setParent(this);
    m_password->setStyle(echo);
    m_password->setEchoMode(QLineEdit::Password);

    auto *form = new QFormLayout();
    form->addRow(new QLabel(QStringLiteral("Имя пользователя:"), this), m_login);
    form->addRow(new QLabel(QStringLiteral("Пароль:"), this), m_password);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("Продолжить"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("ButOK"));
    // As the default button it takes Enter from either box, which reaches accept() through the
    // button box.
    ok->setDefault(true);
    QPushButton *cancel = buttons->addButton(QStringLiteral("Отменить"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("ButCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setMinimumWidth(360);
    adjustSize();
    // Centred after adjustSize has fixed the final size; showEvent centres again on every showing.
    CenterOnScreen(this);
}

QString TFormPassword::userName() const
{
    return m_login->text();
}

QString TFormPassword::password() const
{
    return m_password->text();
}

void TFormPassword::accept()
{
    // On a refused name QDialog::accept is skipped, so exec() keeps running and the user can
    // correct the name.
    if (!acceptableUserName(userName())) {
        Messages().error(badUserNameText());
        m_login->setFocus();
        return;
    }
    QDialog::accept();
}

void TFormPassword::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    CenterOnScreen(this);
    m_password->setFocus();
}
