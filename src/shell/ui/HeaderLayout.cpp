/*
 * Registers a plain table view with the layout registry under its object name. It saves the column
 * count and each column's width, and restores the widths into the columns the header has now.
 */
#include "HeaderLayout.h"

#include "data/IniFile.h"
#include "shell/GridLayoutRegistry.h"

#include <QHeaderView>
#include <QPointer>
#include <QTableView>

namespace {
QString widthKey(int column)
{
    return QStringLiteral("Column%1Width").arg(column);
}
} // namespace

void HeaderLayout::registerView(GridLayoutRegistry &registry, QTableView *view)
{
    QPointer<QTableView> guard(view);
    registry.add(
        view->objectName(),
        [guard](IniFile &file, const QString &section) {
            if (!guard)
                return;
            QHeaderView *header = guard->horizontalHeader();
            // The count is written, but the restore does not read it; the restore goes by the
            // header's current columns.
            file.writeInteger(section, QStringLiteral("Columns"), header->count());
            for (int c = 0; c < header->count(); ++c)
                file.writeInteger(section, widthKey(c), header->sectionSize(c));
        },
        [guard](const IniFile &file, const QString &section) {
            if (!guard)
                return;
            QHeaderView *header = guard->horizontalHeader();
            for (int c = 0; c < header->count(); ++c) {
                // A missing key reads as -1, and a width of 0 or less is skipped, so that column
                // keeps its width; Column2Width=120 resizes column 2 to 120.
                const int width = file.readInteger(section, widthKey(c), -1);
                if (width > 0)
                    header->resizeSection(c, width);
            }
        });
}
