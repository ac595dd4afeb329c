#pragma once

#include "printing/GridSource.h"

#include <QDialog>
#include <QPageLayout>
#include <functional>
#include <optional>

class QPagedPaintDevice;
class QPrintPreviewWidget;
class QPrinter;

// The print preview window of the program: the pages on screen, printing to any installed printer,
// saving as PDF, zoom, orientation and page setup. What it shows comes from a painter that paints
// every page on the device it is given (the printer, or a PDF writer).
class TPrintPreview : public QDialog
{
    Q_OBJECT
public:
    using Painter = std::function<bool(QPagedPaintDevice &device, const WorkProgress &progress)>;

    TPrintPreview(QPrinter &printer, Painter painter, QWidget *parent = nullptr);

    QPrintPreviewWidget *preview() const { return m_preview; }
    QPrinter &printer() const { return m_printer; }
    int pageCount() const;
    // Paints the document into a PDF file; false with a reason (empty when cancelled).
    bool saveAsPdf(const QString &fileName, QString *error = nullptr);
    // Sends the document to the printer as it is set up.
    bool printNow();

    // The program's one printer: previews share it, so the orientation one print leaves stays
    // for the next.
    static QPrinter &sharedPrinter();
    // Opens a preview of the shared printer (through ModalRunner): the orientation set first
    // when given, the window titled windowTitle, the print job named documentName.
    // A zoom factor (1 = the page's real size) replaces fitting the page into the window.
    static int run(QWidget *parent, const QString &windowTitle, const QString &documentName,
                   std::optional<QPageLayout::Orientation> orientation, Painter painter,
                   std::optional<qreal> zoom = std::nullopt);
    static QString defaultTitle() { return QStringLiteral("Предварительный просмотр и печать"); }

private:
    void paintRequested(QPrinter *printer);
    void printClicked();
    void pdfClicked();
    void pageSetupClicked();
    void setOrientation(QPageLayout::Orientation orientation);

    QPrinter &m_printer;
    Painter m_painter;
    QPrintPreviewWidget *m_preview;
};

// A progress callback for long work on the user-interface thread: after half a second a window
// shows the progress with a cancel button; false once the user cancelled.
class WorkProgressWindow
{
public:
    WorkProgressWindow(QWidget *parent, const QString &label);
    ~WorkProgressWindow();
    WorkProgress callback();

private:
    struct Impl;
    Impl *d;
};
