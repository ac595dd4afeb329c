#pragma once

#include "shell/GridColumnDef.h"

#include <QVector>

// A bank grid as plain data: its columns in order and the grid-wide settings. Both bank grids have
// one footer row (yellow, navy bold font) whose sums are kept on the raw values.
struct BankGridLayout {
    QVector<GridColumnDef> columns;
    int frozenColumns = 0;
    int rowLines = 1; // text lines per row
    bool readOnly = true;

    // The column showing `field` (without regard to case), or nullptr.
    const GridColumnDef *column(const QString &field) const
    {
        for (const GridColumnDef &c : columns)
            if (c.field.compare(field, Qt::CaseInsensitive) == 0)
                return &c;
        return nullptr;
    }
};
