#pragma once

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

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLineEdit *m_login;
    QLineEdit *m_password;
};
