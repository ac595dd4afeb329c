#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The dialog of a new message: sender, recipient chosen from the users' display names, and a text
// of at most 199 characters. Created once; the text stays for the next message.
class TFormSendMessage : public QDialog
{
    Q_OBJECT
public:
    explicit TFormSendMessage(QWidget *parent = nullptr);

    QLineEdit *EditFrom() const { return m_from; }
    QComboBox *ComboBoxTo() const { return m_to; }
    QPlainTextEdit *MemoMessage() const { return m_memo; }
    QPushButton *BitBtn1() const { return m_send; }
    QPushButton *BitBtn2() const { return m_cancel; }

    // Display names and, index for index, login names; ComboBoxTo shows the names when the
    // dialog is shown.
    QStringList RecipientNames;
    QStringList RecipientLogins;
    // Login name of the chosen recipient, empty when none is chosen.
    QString SelectedRecipient;

    QString messageText() const;

public slots:
    // Fills ComboBoxTo with RecipientNames, none chosen; runs right before the dialog is shown.
    void FormShow();
    void ComboBoxToChange();
    // Closes with OK once a recipient is chosen; without one the user is asked to choose.
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void limitMemo(int position, int removed, int added);

    QLineEdit *m_from;
    QComboBox *m_to;
    QPlainTextEdit *m_memo;
    QPushButton *m_send;
    QPushButton *m_cancel;
};
