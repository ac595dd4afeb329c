/*
 * A modal preview dialog over one process-wide A4 printer, plus a progress window that appears
 * only for slow work. run sets up the shared printer and opens the dialog. The preview widget asks
 * for pages through paintRequested. Printing, saving as PDF and the repaints after an orientation
 * or page-setup change all call the same painter, each with its own WorkProgressWindow.
 */
#include "TPrintPreview.h"

#include "printing/GridPrinter.h"
#include "printing/PdfFile.h"
#include "shell/MessageService.h"
#include "shell/ui/ModalRunner.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPdfWriter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProgressDialog>
#include <QToolBar>
#include <QVBoxLayout>

TPrintPreview::TPrintPreview(QPrinter &printer, Painter painter, QWidget *parent)
    : QDialog(parent), m_printer(printer), m_painter(std::move(painter))
{
    setObjectName(QStringLiteral("FormPreview"));
    setWindowTitle(defaultTitle());
    resize(900, 700);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("PreviewToolBar"));
    layout->addWidget(bar);
    // The widget paints on the shared printer itself. Changes made through m_printer show once
    // updatePreview regenerates the pages.
    m_preview = new QPrintPreviewWidget(&m_printer, this);
    m_preview->setObjectName(QStringLiteral("PreviewWidget"));
    layout->addWidget(m_preview, 1);
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this, &TPrintPreview::paintRequested);

    // add names each action and connects its triggered signal to slot, which is a member function
    // or a lambda, with the dialog as context.
    auto add = [&](const QString &name, const QString &text, auto slot) {
        QAction *a = bar->addAction(text);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    add(QStringLiteral("ActionPreviewPrint"), QStringLiteral("Печать..."), &TPrintPreview::printClicked);
    add(QStringLiteral("ActionPreviewPdf"), QStringLiteral("Сохранить в PDF..."), &TPrintPreview::pdfClicked);
    bar->addSeparator();
    add(QStringLiteral("ActionPreviewPortrait"), QStringLiteral("Книжная"),
        [this] { setOrientation(QPageLayout::Portrait); });
    add(QStringLiteral("ActionPreviewLandscape"), QStringLiteral("Альбомная"),
        [this] { setOrientation(QPageLayout::Landscape); });
    add(QStringLiteral("ActionPreviewPageSetup"), QStringLiteral("Параметры страницы..."),
        &TPrintPreview::pageSetupClicked);
    bar->addSeparator();
    add(QStringLiteral("ActionPreviewZoomIn"), QStringLiteral("Крупнее"), [this] { m_preview->zoomIn(); });
    add(QStringLiteral("ActionPreviewZoomOut"), QStringLiteral("Мельче"), [this] { m_preview->zoomOut(); });
    add(QStringLiteral("ActionPreviewFitWidth"), QStringLiteral("По ширине"), [this] { m_preview->fitToWidth(); });
    add(QStringLiteral("ActionPreviewAllPages"), QStringLiteral("Все страницы"),
        [this] { m_preview->setViewMode(QPrintPreviewWidget::AllPagesView); });
    bar->addSeparator();
    add(QStringLiteral("ActionPreviewPrevPage"), QStringLiteral("◀"),
        [this] { m_preview->setCurrentPage(m_preview->currentPage() - 1); });
    auto *pages = new QLabel(bar);
    pages->setObjectName(QStringLiteral("LabelPreviewPage"));
    pages->setTextFormat(Qt::PlainText);
    bar->addWidget(pages);
    add(QStringLiteral("ActionPreviewNextPage"), QStringLiteral("▶"),
        [this] { m_preview->setCurrentPage(m_preview->currentPage() + 1); });
    auto showPage = [this, pages] {
        pages->setText(QStringLiteral(" Страница %1 из %2 ").arg(m_preview->currentPage()).arg(m_preview->pageCount()));
    };
    // The label is refreshed whenever the widget reports a change, for example " Страница 2 из 5
    // ".
    connect(m_preview, &QPrintPreviewWidget::previewChanged, pages, showPage);
    bar->addSeparator();
    add(QStringLiteral("ActionPreviewClose"), QStringLiteral("Закрыть"), &QDialog::reject);
}

int TPrintPreview::pageCount() const
{
    // updatePreview regenerates the pages through paintRequested before counting. The count
    // therefore matches the current painter and layout, and the progress window may show.
    m_preview->updatePreview();
    return m_preview->pageCount();
}

void TPrintPreview::paintRequested(QPrinter *printer)
{
    // A new progress window is made for each repaint. It shows only after half a second, so quick
    // repaints stay silent.
    WorkProgressWindow progress(this, QStringLiteral("Подготовка страниц..."));
    m_painter(*printer, progress.callback());
}

bool TPrintPreview::saveAsPdf(const QString &fileName, QString *error)
{
    // The writer takes the printer's current page layout, so the PDF has the orientation, size and
    // margins the preview shows.
    return PdfFile::write(fileName, m_printer.docName(), 600, [this](QPdfWriter &pdf, QString *) {
        pdf.setPageLayout(m_printer.pageLayout());
        WorkProgressWindow progress(this, QStringLiteral("Сохранение в PDF..."));
        return m_painter(pdf, progress.callback()); // false: cancelled
    }, error);
}

bool TPrintPreview::printNow()
{
    WorkProgressWindow progress(this, QStringLiteral("Печать..."));
    return m_painter(m_printer, progress.callback());
}

void TPrintPreview::printClicked()
{
    QPrintDialog dialog(&m_printer, this);
    if (ModalRunner::exec(dialog) != QDialog::Accepted)
        return;
    printNow();
    // The print dialog may have changed printer settings such as the page size, so the preview is
    // regenerated to match.
    m_preview->updatePreview();
}

void TPrintPreview::pdfClicked()
{
    QFileDialog dialog(this, QStringLiteral("Сохранить в PDF"), QString(), QStringLiteral("PDF (*.pdf)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (ModalRunner::exec(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    QString error;
    if (!saveAsPdf(dialog.selectedFiles().constFirst(), &error) && !error.isEmpty())
        Messages().error(error);
}

void TPrintPreview::pageSetupClicked()
{
    QPageSetupDialog dialog(&m_printer, this);
    if (ModalRunner::exec(dialog) == QDialog::Accepted)
        m_preview->updatePreview();
}

void TPrintPreview::setOrientation(QPageLayout::Orientation orientation)
{
    m_printer.setPageOrientation(orientation);
    m_preview->updatePreview();
}

QPrinter &TPrintPreview::sharedPrinter()
{
    // Made once on the first call and never deleted. A4 and HighResolution are set only then, and
    // any later change persists for later callers.
    static QPrinter *printer = [] {
        auto *p = new QPrinter(QPrinter::HighResolution);
        p->setPageSize(QPageSize(QPageSize::A4));
        return p;
    }();
    return *printer;
}

int TPrintPreview::run(QWidget *parent, const QString &windowTitle, const QString &documentName,
                       std::optional<QPageLayout::Orientation> orientation, Painter painter,
                       std::optional<qreal> zoom)
{
    QPrinter &printer = sharedPrinter();
    // Without an orientation, the printer keeps the one last chosen in any preview.
    if (orientation)
        printer.setPageOrientation(*orientation);
    printer.setDocName(documentName);
    TPrintPreview preview(printer, std::move(painter), parent);
    preview.setWindowTitle(windowTitle);
    // A custom factor replaces fitting into the window. The day register's 0.8 shows pages at 80%
    // of their real size.
    if (zoom) {
        preview.preview()->setZoomMode(QPrintPreviewWidget::CustomZoom);
        preview.preview()->setZoomFactor(*zoom);
    }
    // The dialog is on the stack, so it and its painter are destroyed when exec returns.
    return ModalRunner::exec(preview);
}

struct WorkProgressWindow::Impl {
    QPointer<QWidget> parent;
    QString label;
    QElapsedTimer clock;
    QProgressDialog *dialog = nullptr;
    bool cancelled = false;
};

WorkProgressWindow::WorkProgressWindow(QWidget *parent, const QString &label) : d(new Impl)
{
    d->parent = parent;
    d->label = label;
    d->clock.start();
}

WorkProgressWindow::~WorkProgressWindow()
{
    // Destroying the object closes any progress dialog it opened. That is why callers end its
    // scope before showing a message.
    delete d->dialog;
    delete d;
}

WorkProgress WorkProgressWindow::callback()
{
    // The lambda copies the Impl pointer, so every copy of the callback shares one dialog and one
    // cancelled flag.
    return [d = d](qint64 done, qint64 total) {
        if (d->cancelled)
            return false;
        if (!d->dialog) {
            // No dialog in the first 500 ms, or once done has reached total, so quick jobs never
            // open a window.
            if (d->clock.elapsed() < 500 || done >= total)
                return true;
            d->dialog = new QProgressDialog(d->label, QStringLiteral("Отмена"), 0, 1000, d->parent);
            d->dialog->setObjectName(QStringLiteral("WorkProgressDialog"));
            d->dialog->setWindowTitle(QStringLiteral("Подождите..."));
            d->dialog->setWindowModality(Qt::ApplicationModal);
            d->dialog->setMinimumDuration(0);
        }
        // Scaled to 0..1000: done 37 of total 200 gives 185. A total of zero shows 0, and qMin
        // caps a done value beyond total.
        d->dialog->setValue(total > 0 ? int(qMin<qint64>(1000, done * 1000 / total)) : 0);
        // Once this flag is set, every later call returns false at the top without touching the
        // dialog.
        if (d->dialog->wasCanceled())
            d->cancelled = true;
        return !d->cancelled;
    };
}
