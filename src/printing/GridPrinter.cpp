/*
 * Prints one or more grids onto paged devices. Impl::paint() lays out the grid and the texts above
 * and below it, reserves room for the page header and footer, paginates, and then paints each page
 * in this order: header, first-page title, grid part, last-page after-text, numbered footer.
 * print() applies orientation and margins to a caller's device. printToPdf() sends several jobs
 * through one painter into a single PDF, each job starting on a new page. Pagination reports the
 * first half of the progress and page painting the second.
 */
#include "GridPrinter.h"

#include "GridPageLayout.h"
#include "PdfFile.h"

#include <QAbstractTextDocumentLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>

namespace {

// Texts with LF CR, CR LF or a lone CR as line breaks read as one break each.
QString plainLines(QString text)
{
    // The order matters: "\n\r" is folded first, so LF CR becomes one break. Then "a\r\nb" becomes
    // "a\nb", and only after that does a lone CR turn into LF. Replacing CR first would turn CR LF
    // into two breaks.
    text.replace(QLatin1String("\n\r"), QLatin1String("\n"));
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// A title or after-grid text laid out for the page width.
std::unique_ptr<QTextDocument> textBlock(const QString &text, bool rich, QPagedPaintDevice &device, qreal width)
{
    // A blank or whitespace-only text gives no document; callers then reserve no height for it and
    // paint nothing.
    if (text.trimmed().isEmpty())
        return nullptr;
    auto doc = std::make_unique<QTextDocument>();
    doc->documentLayout()->setPaintDevice(&device);
    QFont font(QStringLiteral("Times New Roman"));
    font.setPointSizeF(12);
    doc->setDefaultFont(font);
    // A zero margin makes the document's height exactly that of its text, which is what the frame
    // reserves.
    doc->setDocumentMargin(0);
    if (rich) {
        doc->setHtml(text);
    } else {
        // Plain text, centred line by line, as the program's own print titles are.
        QString html = QStringLiteral("<div align=\"center\">");
        const QStringList lines = plainLines(text).split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            if (i)
                html += QStringLiteral("<br>");
            // Spaces become non-breaking, so runs of spaces survive HTML whitespace collapsing and
            // a line does not wrap at them.
            html += lines[i].toHtmlEscaped().replace(QLatin1Char(' '), QStringLiteral("&nbsp;"));
        }
        html += QStringLiteral("</div>");
        doc->setHtml(html);
    }
    doc->setTextWidth(width);
    return doc;
}

} // namespace

// Holds the source by reference and a copy of the options; pages holds the count from the last
// paint(), which pageCount() reports.
struct GridPrinter::Impl {
    const GridSource &source;
    GridPrintOptions options;
    int pages = 0;

    // Paints the grid from a fresh page of an active painter; `first` is false when another
    // document part came before (a new page is started first).
    bool paint(QPainter &painter, QPagedPaintDevice &device, bool first, const WorkProgress &progress);
};

bool GridPrinter::Impl::paint(QPainter &painter, QPagedPaintDevice &device, bool first, const WorkProgress &progress)
{
    // Only the size of the paint rectangle is kept; painting is done from (0,0).
    const QRectF page(QPointF(0, 0), device.pageLayout().paintRectPixels(device.logicalDpiX()).size());
    GridPageLayout layout(source, options, device, page.width());

    const auto title = textBlock(options.title, options.titleIsRich, device, page.width());
    const auto after = textBlock(options.afterGrid, options.afterGridIsRich, device, page.width());
    QFont headerFont = options.pageHeaderFont;
    // A default-constructed or family-less header font falls back to 16 pt Times New Roman.
    if (headerFont.family().isEmpty() || options.pageHeaderFont == QFont())
        headerFont = QFont(QStringLiteral("Times New Roman"), 16);
    const qreal headerHeight =
        options.pageHeader.isEmpty() ? 0 : QFontMetricsF(headerFont, &device).height() * 1.5;
    QFont footerFont(layout.font());
    footerFont.setPointSizeF(8);
    const qreal footerHeight =
        options.pageFooter.isEmpty() ? 0 : QFontMetricsF(footerFont, &device).height() * 1.5;

    GridPageLayout::Frame frame;
    // The grid, title and after-text share what is left once the header and footer bands are taken
    // from the page.
    frame.pageHeight = page.height() - headerHeight - footerHeight;
    frame.titleHeight = title ? title->size().height() : 0;
    frame.afterHeight = after ? after->size().height() : 0;
    if (!layout.paginate(frame, progress))
        return false;
    pages = layout.pageCount();

    for (int p = 0; p < pages; ++p) {
        // The first page of the first part reuses the page the device already has; every other
        // page starts a new one, and a failed newPage() stops printing.
        if (!first || p > 0)
            if (!device.newPage())
                return false;
        qreal y = 0;
        if (headerHeight > 0) {
            painter.setFont(headerFont);
            painter.setPen(Qt::black);
            painter.drawText(QRectF(0, 0, page.width(), headerHeight), Qt::AlignHCenter | Qt::AlignTop,
                             options.pageHeader);
            y += headerHeight;
        }
        if (p == 0 && title) {
            painter.save();
            painter.translate(0, y);
            title->drawContents(&painter);
            painter.restore();
            y += frame.titleHeight;
        }
        y = layout.paintPage(painter, p, y);
        if (p == pages - 1 && after) {
            painter.save();
            painter.translate(0, y + layout.lineGap());
            after->drawContents(&painter);
            painter.restore();
        }
        if (footerHeight > 0) {
            QString text = options.pageFooter;
            // A footer "&[Page] / &[Pages]" on page 3 of 7 reads "3 / 7".
            text.replace(QLatin1String("&[Page]"), QString::number(p + 1));
            text.replace(QLatin1String("&[Pages]"), QString::number(pages));
            painter.setFont(footerFont);
            painter.setPen(Qt::black);
            painter.drawText(QRectF(0, page.height() - footerHeight, page.width(), footerHeight),
                             Qt::AlignRight | Qt::AlignBottom, text);
        }
        // Reports the second half of the progress: with 1000 rows, a page ending at row 400
        // reports 1400 of 2000.
        if (progress && !progress(layout.rowCount() + layout.rowsUpTo(p + 1), 2 * qint64(layout.rowCount())))
            return false;
    }
    return true;
}

GridPrinter::GridPrinter(const GridSource &source, const GridPrintOptions &options)
    : d(new Impl{source, options})
{
}

GridPrinter::~GridPrinter() = default;

bool GridPrinter::print(QPagedPaintDevice &device, const WorkProgress &progress)
{
    if (d->options.orientation)
        device.setPageOrientation(*d->options.orientation);
    device.setPageMargins(d->options.marginsMm, QPageLayout::Millimeter);
    QPainter painter;
    // When the painter cannot begin, nothing is painted and pageCount() stays as before.
    if (!painter.begin(&device))
        return false;
    const bool ok = d->paint(painter, device, true, progress);
    painter.end();
    return ok;
}

int GridPrinter::pageCount() const
{
    return d->pages;
}

bool GridPrinter::printToPdf(const GridSource &source, const GridPrintOptions &options, const QString &fileName,
                             const WorkProgress &progress, QString *error)
{
    return printToPdf(QVector<GridPrintJob>{GridPrintJob{&source, options}}, fileName, progress, error);
}

bool GridPrinter::printToPdf(const QVector<GridPrintJob> &jobs, const QString &fileName, const WorkProgress &progress,
                             QString *error)
{
    // The PDF's document name comes from the first job only.
    const QString title = jobs.isEmpty() ? QString() : jobs.constFirst().options.documentName;
    return PdfFile::write(
        fileName, title, 300,
        [&](QPdfWriter &pdf, QString *reason) {
            if (!jobs.isEmpty()) {
                const GridPrintOptions &o = jobs.constFirst().options;
                // The first job without an orientation is printed in portrait; later jobs without
                // one keep the orientation in force.
                pdf.setPageOrientation(o.orientation.value_or(QPageLayout::Portrait));
                pdf.setPageMargins(o.marginsMm, QPageLayout::Millimeter);
            }
            QPainter painter;
            if (!painter.begin(&pdf)) {
                *reason = QStringLiteral("Не удалось начать печать в файл %1.").arg(fileName);
                return false;
            }
            bool ok = true;
            for (int i = 0; i < jobs.size() && ok; ++i) {
                const GridPrintJob &job = jobs[i];
                if (i > 0) {
                    // The next part's page layout applies from its first page on.
                    pdf.setPageOrientation(job.options.orientation.value_or(pdf.pageLayout().orientation()));
                    pdf.setPageMargins(job.options.marginsMm, QPageLayout::Millimeter);
                }
                // Each job gets its own Impl, and the loop stops at the first part that fails or
                // is cancelled.
                Impl part{*job.source, job.options};
                ok = part.paint(painter, pdf, i == 0, progress); // false: cancelled, no reason
            }
            painter.end();
            return ok;
        },
        error);
}
