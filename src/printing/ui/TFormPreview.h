#pragma once

#include "PrintDBGridEh.h"

#include <QHash>
#include <QObject>
#include <QPointer>

class QWidget;

// The print components of the main window, kept under the names the views give them (see
// PrintableView).
class TFormPreview : public QObject
{
    Q_OBJECT
public:
    explicit TFormPreview(QObject *parent = nullptr);

    // The components of `window` (a direct child named "FormPreview"), made on first use.
    static TFormPreview *find(QObject &window);
    static TFormPreview &of(QObject &window);

    // Keeps `component` under its object name (whoever owns it).
    void add(PrintDBGridEh *component);
    // The component added under `name`; nullptr before its view made it, or after it is gone.
    PrintDBGridEh *component(const QString &name) const;

private:
    QHash<QString, QPointer<PrintDBGridEh>> m_components;
};
