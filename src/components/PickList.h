#pragma once

#include <QStringList>
#include <QVariant>
#include <QVariantList>

// A drop-down list of a grid column: the texts shown and offered, and the values stored for them
// (the original's PickList and KeyList). Without values the texts themselves are stored.
// Stored values are compared as trimmed text, so 0, "0" and 0.0 all find "Разрешен".
struct PickList {
    QStringList texts = {};
    QVariantList values = {};

    bool isEmpty() const { return texts.isEmpty(); }
    // Index of the item a stored value stands for, or -1.
    int indexOfValue(const QVariant &value) const;
    // The text shown for a stored value; the value's own text when no item has it.
    QString textFor(const QVariant &value) const;
    // The value stored for item `index` (NULL when out of range).
    QVariant valueAt(int index) const;
};
