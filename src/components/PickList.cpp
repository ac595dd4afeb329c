/*
 * Maps stored values to list items and back by comparing the values' trimmed edit text.
 */
#include "PickList.h"

#include "CellText.h"

int PickList::indexOfValue(const QVariant &value) const
{
    // Invalid or null values find no item, so textFor falls back to CellText::display.
    if (!value.isValid() || value.isNull())
        return -1;
    const QString wanted = CellText::editText(value).trimmed();
    if (values.isEmpty())
        return texts.indexOf(wanted);
    // Only indexes that have both a value and a text are searched, which keeps texts[i] in textFor
    // in range.
    for (int i = 0; i < values.size() && i < texts.size(); ++i)
        if (CellText::editText(values[i]).trimmed() == wanted)
            return i;
    return -1;
}

QString PickList::textFor(const QVariant &value) const
{
    const int i = indexOfValue(value);
    return i >= 0 ? texts[i] : CellText::display(value);
}

QVariant PickList::valueAt(int index) const
{
    if (index < 0 || index >= texts.size())
        return QVariant();
    return values.isEmpty() ? QVariant(texts[index]) : values.value(index);
}
