#include "TFormPreview.h"

#include <QMetaProperty>

TFormPreview::TFormPreview(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("FormPreview"));
}

TFormPreview *TFormPreview::find(QObject &window)
{
    return window.findChild<TFormPreview *>(QStringLiteral("FormPreview"), Qt::FindDirectChildrenOnly);
}

TFormPreview &TFormPreview::of(QObject &window)
{
    if (TFormPreview *existing = find(window))
        return *existing;
    return *new TFormPreview(&window);
}

void TFormPreview::add(PrintDBGridEh *component)
{
    const int slot = metaObject()->indexOfProperty(component->objectName().toLatin1().constData());
    if (slot >= 0)
        metaObject()->property(slot).write(this, QVariant::fromValue(component));
}
