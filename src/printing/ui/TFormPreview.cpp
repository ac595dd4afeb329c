/*
 * A per-window registry of print components, found as a direct child named FormPreview or made
 * under the window by of. add keys each component by its object name, and a repeated name replaces
 * the earlier entry.
 */
#include "TFormPreview.h"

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
    m_components.insert(component->objectName(), component);
}

PrintDBGridEh *TFormPreview::component(const QString &name) const
{
    return m_components.value(name);
}
