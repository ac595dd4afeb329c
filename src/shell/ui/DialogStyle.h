#pragma once

#include <QColor>
#include <QFont>
#include <QLocale>
#include <QPalette>
#include <QWidget>

// The calendar dialogs' look: Russian month and day names, bold text in the dialog's colour.
inline void applyCalendarDialogStyle(QWidget *dialog, const QColor &textColor)
{
    dialog->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    QFont f = dialog->font();
    f.setBold(true);
    dialog->setFont(f);
    QPalette pal = dialog->palette();
    pal.setColor(QPalette::WindowText, textColor);
    pal.setColor(QPalette::ButtonText, textColor);
    dialog->setPalette(pal);
}
