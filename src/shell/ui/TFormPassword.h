#pragma once

#include "shell/LoginService.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

// The login dialog: login name and password (echoed as "$"). Created once; the password box
// keeps what was typed last time.
class TFormPassword : public QDialog
{
    Q_OBJECT
public:
    explicit TFormPassword(QWidget *parent = nullptr);

    QLineEdit *EditLogin() const { return m_login; }
    QLineEdit *EditPassword() const { return m_password; }
    QString userName() const;
    QString password() const;

    // A name with a NUL would reach the server cut at the NUL while the access record and the log
    // use the whole text; such a name is refused here.
    static bool acceptableUserName(const QString &name) { return LoginService::acceptableUserName(name); }
    static QString badUserNameText() { return LoginService::badUserNameText(); }

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLineEdit *m_login;
    QLineEdit *m_password;
};
