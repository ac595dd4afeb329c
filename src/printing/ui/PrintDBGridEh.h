#pragma once

#include "printing/GridPrintOptions.h"
#include "printing/PrintMacros.h"

#include <QObject>
#include <QPointer>
#include <optional>

class DataGrid;
class QWidget;

// A print component bound to one grid: its options, its title and after-grid templates, and the
// macro values set just before the preview.
class PrintDBGridEh : public QObject
{
    Q_OBJECT
public:
    PrintDBGridEh(const QString &name, DataGrid *grid, QObject *parent);

    GridPrintOptions &options() { return m_options; }

    // Rich-text templates stored with the component; macros are replaced in them.
    void setTitleTemplate(const QString &richText) { m_titleTemplate = richText; }
    void setAfterGridTemplate(const QString &richText) { m_afterTemplate = richText; }
    // A plain-text title set by a print action; it replaces the template until cleared.
    void setTitleText(const QString &plainText) { m_titleText = plainText; }
    QString titleText() const { return m_titleText; }
    void setMacros(const PrintMacroList &macros) { m_macros = macros; }

    // The options with the titles as they print now.
    GridPrintOptions resolvedOptions() const;
    // The grid, or nullptr once it is gone.
    DataGrid *grid() const;

    // Opens the print preview of the grid over `parent` (through ModalRunner), the orientation set
    // first when given. Nothing happens without the grid.
    void preview(QWidget *parent, std::optional<QPageLayout::Orientation> orientation);

private:
    QPointer<DataGrid> m_grid;
    GridPrintOptions m_options;
    QString m_titleTemplate;
    QString m_afterTemplate;
    QString m_titleText;
    PrintMacroList m_macros;
};
