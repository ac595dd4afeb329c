/*
 * Asks for a recipient and a message text in a modal dialog of fixed size. FormShow fills the
 * recipient list from RecipientNames, and each change of choice maps the index through
 * RecipientLogins into SelectedRecipient. The Send button accepts only with a non-empty login, so
 * after accept the caller reads SelectedRecipient and messageText. limitMemo cuts every insertion
 * to the length UserMessages allows, counted in code points.
 */
#include "TFormSendMessage.h"

#include "messaging/UserMessages.h"
#include "shell/MessageService.h"
#include "shell/ui/WindowCentering.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// A drop-down list that opens when the user starts typing; the typed letters then pick the item.
class AutoDropComboBox : public QComboBox
{
public:
    using QComboBox::QComboBox;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // A printable key on a closed, non-empty list opens the popup and hands the same key to
        // the list view, so the first letter already moves the choice. Other keys, and any key
        // while the list is open, get the normal combo handling.
        if (!event->text().isEmpty() && event->text().at(0).isPrint() && count() > 0 && !view()->isVisible()) {
            showPopup();
            QApplication::sendEvent(view(), event);
            return;
        }
        QComboBox::keyPressEvent(event);
    }
};
} // namespace

// The frame has only a title and a close button and no resizing, matching the fixed size set
// below.
TFormSendMessage::TFormSendMessage(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint
                          | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_from(new QLineEdit(this)), m_to(new AutoDropComboBox(this)), m_memo(new QPlainTextEdit(this)),
      m_send(new QPushButton(QStringLiteral("Отправить"), this)),
      m_cancel(new QPushButton(QStringLiteral("Отменить"), this))
{
    setObjectName(QStringLiteral("FormSendMessage"));
    setWindowTitle(UserMessages::sendCaption());
    setModal(true);

    m_from->setObjectName(QStringLiteral("EditFrom"));
    m_from->setReadOnly(true);
    m_to->setObjectName(QStringLiteral("ComboBoxTo"));
    // Not editable, so only listed names can be chosen and the index always points into the list
    // or is -1.
    m_to->setEditable(false);
    m_to->setMaxVisibleItems(20);
    m_memo->setObjectName(QStringLiteral("MemoMessage"));
    // Tab moves focus out of the memo instead of inserting a tab character.
    m_memo->setTabChangesFocus(true);
    m_memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_send->setObjectName(QStringLiteral("BitBtn1"));
    // Neither button is default, so Enter in a field does not send or close the dialog.
    m_send->setDefault(false);
    m_send->setAutoDefault(false);
    m_cancel->setObjectName(QStringLiteral("BitBtn2"));
    m_cancel->setAutoDefault(false);

    connect(m_to, &QComboBox::currentIndexChanged, this, &TFormSendMessage::ComboBoxToChange);
    // Each edit of the memo goes to limitMemo with the position and the counts of removed and
    // added units.
    connect(m_memo->document(), &QTextDocument::contentsChange, this, &TFormSendMessage::limitMemo);
    connect(m_send, &QPushButton::clicked, this, &TFormSendMessage::BitBtn1Click);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *fields = new QGridLayout();
    fields->addWidget(new QLabel(QStringLiteral("От кого:"), this), 0, 0);
    fields->addWidget(m_from, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("Кому:"), this), 1, 0);
    fields->addWidget(m_to, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("Тест сообщения:"), this), 2, 0, 1, 2);
    fields->addWidget(m_memo, 3, 0, 1, 2);
    fields->setColumnStretch(1, 1);
    auto *buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(m_send);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    m_memo->setMinimumHeight(120);
    setMinimumWidth(420);
    // The size the layout asks for becomes the fixed size.
    adjustSize();
    setFixedSize(size());
    CenterOnScreen(this);
}

QString TFormSendMessage::messageText() const
{
    return m_memo->toPlainText();
}

void TFormSendMessage::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centered again on each show, then the recipient list gets focus so typing picks a name at
    // once.
    CenterOnScreen(this);
    m_to->setFocus();
}

void TFormSendMessage::FormShow()
{
    // Signals are blocked while the list is rebuilt, so ComboBoxToChange does not run for each
    // added item. The explicit call afterwards clears SelectedRecipient for the empty choice.
    const QSignalBlocker block(m_to);
    m_to->clear();
    m_to->addItems(RecipientNames);
    m_to->setCurrentIndex(-1);
    ComboBoxToChange();
}

void TFormSendMessage::ComboBoxToChange()
{
    const int index = m_to->currentIndex();
    // QStringList::value gives an empty string for an index past the logins. For example, index 5
    // with three logins counts as no recipient.
    SelectedRecipient = index >= 0 ? RecipientLogins.value(index) : QString();
}

void TFormSendMessage::BitBtn1Click()
{
    // Recomputed first so the choice visible at the moment of the click is the one checked.
    ComboBoxToChange();
    if (SelectedRecipient.isEmpty()) {
        Messages().warning(UserMessages::noRecipientText(), UserMessages::sendCaption());
        m_to->setFocus();
        return;
    }
    accept();
}

void TFormSendMessage::limitMemo(int position, int, int added)
{
    // As a memo with a maximum length: of an insertion only what fits is kept. The length counts
    // characters (code points), as the column does; a pair of surrogates is never split.
    const QString text = m_memo->toPlainText();
    // The number of code points over the limit. Deletions, and edits that stay within the limit,
    // are left alone.
    int excess = UserMessages::characterCount(text) - UserMessages::MaxMessageLength;
    if (excess <= 0 || added <= 0)
        return;
    // A whole new text is reported with the closing block separator, one past the last position.
    const int end = std::min(position + added, int(text.size()));
    // Walks back from the end of the insertion, one code point per step, taking two units where a
    // whole surrogate pair lies inside the insertion. For example, 197 characters plus "abcd"
    // pasted at 197 gives an excess of 2, end 201 and cut 199, so "cd" goes.
    int cut = end;
    while (excess > 0 && cut > position) {
        cut -= cut - 2 >= position && text.at(cut - 1).isLowSurrogate() && text.at(cut - 2).isHighSurrogate() ? 2 : 1;
        --excess;
    }
    QTextCursor cursor(m_memo->document());
    cursor.setPosition(cut);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    // The removal fires contentsChange again with nothing added, so the re-entered call returns at
    // once.
    cursor.removeSelectedText();
}
