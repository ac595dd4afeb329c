#pragma once

#include <QDialog>

class HelpBrowser;
class HelpNavigator;
class QTextBrowser;
class QToolButton;

// The help window: the instruction pages of the intranet web server, with "К содержанию" and
// "Назад". Each showing starts at the start page.
class TFormHelp : public QDialog
{
    Q_OBJECT
public:
    explicit TFormHelp(const QString &helpHost, QWidget *parent = nullptr);

    QTextBrowser *CppWebBrowser1() const;
    HelpNavigator *navigator() const { return m_navigator; }

    void ToolButton1Click();
    void ToolButton3Click();
    void ToolButton5Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showPage(const QUrl &url, const QString &html);
    void linkClicked(const QUrl &url);

    HelpNavigator *m_navigator;
    HelpBrowser *m_browser;
};
