/*
 * Prints the day register in two passes over device pixels. buildRows measures every band (title,
 * each bank, start total with the column heads, each item, closing) into Row heights. paginate
 * places the rows on pages, keeping chained rows together, and print draws each page's rows with a
 * continuation header and a page number. Since pagination trusts the measured heights, each height
 * function must match its paint function step for step. setGeometry, buildRows and paginate must
 * run in that order before any painting.
 */
#include "DayRegisterPrinter.h"

#include "PdfFile.h"

#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>

namespace {

// The bands in the order buildRows appends them.
enum class Band { Title, Bank, StartTotal, Item, Closing };

struct Row {
    Band band;
    int index = 0; // bank or item
    double height = 0;
    // When set, this row and the next are placed on one page if they fit.
    bool keepWithNext = false;
};

struct Placed {
    // An index into Impl::rows and the row's top within the page body.
    int row;
    double y;
};

struct Page {
    QVector<Placed> rows;
};

// The five heads follow the order of ColumnShares and itemCells.
const QStringList ColumnHeads{QStringLiteral("№ п/п"), QStringLiteral("Наименование поставщиков и подрядчиков (Кому)"),
                              QStringLiteral("За что"), QStringLiteral("Сумма"), QStringLiteral("Банк")};
// Shares of the payment table's width, column by column.
const double ColumnShares[] = {0.07, 0.25, 0.38, 0.13, 0.17};

QFont arial(double points, bool bold = false)
{
    QFont font(QStringLiteral("Arial"));
    // The style hint lets font matching pick a sans-serif face where Arial is missing.
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// Text laid out in a width: wrapped at word boundaries, inside a word when one is too long.
class TextBlock
{
public:
    // The layout is done once here; height() is then the sum of the line heights, at least one
    // line of the font even for empty text.
    TextBlock(const QString &text, const QFont &font, double width, Qt::Alignment align, QPaintDevice *device)
        : m_layout(text, font, device)
    {
        // Only the horizontal part goes into the text option; the vertical part is applied in
        // draw.
        QTextOption option(align & Qt::AlignHorizontal_Mask);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        m_layout.setTextOption(option);
        m_layout.beginLayout();
        for (QTextLine line = m_layout.createLine(); line.isValid(); line = m_layout.createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, m_height));
            m_height += line.height();
        }
        m_layout.endLayout();
        m_height = qMax(m_height, QFontMetricsF(font, device).height());
    }
    double height() const { return m_height; }
    void draw(QPainter &painter, const QRectF &rect, Qt::Alignment align) const
    {
        // Top is the default; when the text is taller than the rectangle, a centred or bottom
        // alignment gives a negative offset and the text starts above it.
        double dy = 0;
        if (align & Qt::AlignVCenter)
            dy = (rect.height() - m_height) / 2;
        else if (align & Qt::AlignBottom)
            dy = rect.height() - m_height;
        m_layout.draw(&painter, QPointF(rect.left(), rect.top() + dy));
    }

private:
    QTextLayout m_layout;
    double m_height = 0;
};

} // namespace

struct DayRegisterPrinter::Impl {
    DayRegisterData data;
    int pages = 0;

    // Geometry of the print in device pixels.
    QPaintDevice *device = nullptr;
    // Pixels per millimetre: at 600 dpi, 600 / 25.4 ≈ 23.6.
    double mm = 1;
    double width = 0;
    double bodyHeight = 0;
    double padX = 0, padY = 0;
    double lineHeight = 0; // of a bank or payment line that does not wrap
    // Six edges for the five payment columns, set by setGeometry.
    double columnX[6] = {};
    QVector<Row> rows;
    // Per printed page, the rows placed on it.
    QVector<Page> layout;

    QFont titleFont() const { return arial(18, true); }
    QFont subtitleFont() const { return arial(14, true); }
    QFont textFont() const { return arial(10); }
    QFont boldFont() const { return arial(10, true); }
    QFont cellFont() const { return arial(9); }
    QFont headFont() const { return arial(9, true); }
    QFont footerFont() const { return arial(9); }

    void setGeometry(QPagedPaintDevice &device, double pageHeight, double pageWidth);
    double textHeight(const QString &text, const QFont &font, double w) const
    {
        return TextBlock(text, font, w, Qt::AlignLeft, device).height();
    }
    double cellHeight(const QStringList &texts, const QFont &font) const;
    QStringList itemCells(const DayRegisterItem &item) const;
    double titleHeight() const;
    double bankHeight(int bank) const;
    double startTotalHeight() const;
    double closingHeight() const;
    double headerHeight() const;
    // Measured on the first page's number and used as the height of every page's number.
    double footerHeight() const { return textHeight(QStringLiteral("Страница 1"), footerFont(), width) + 2 * mm; }
    bool buildRows(const WorkProgress &progress);
    void paginate();

    void text(QPainter &p, const QRectF &rect, const QString &s, const QFont &font,
              Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop) const
    {
        TextBlock(s, font, rect.width(), align, device).draw(p, rect, align);
    }
    double line(QPainter &p, double y, const QString &s, const QFont &font, Qt::Alignment align) const
    {
        const double h = textHeight(s, font, width);
        text(p, QRectF(0, y, width, h), s, font, align);
        return h;
    }
    void cells(QPainter &p, double y, double height, const QStringList &texts, const QFont &font,
               const QVector<Qt::Alignment> &aligns, const double *x) const;
    void paintHeads(QPainter &p, double y) const;
    void paintRow(QPainter &p, const Row &row, double y) const;
    void paintTitle(QPainter &p, double y) const;
    void paintStartTotal(QPainter &p, double y) const;
    void paintClosing(QPainter &p, double y) const;
    void paintHeader(QPainter &p) const;
    void paintFooter(QPainter &p, int page, double pageHeight) const;
};

DayRegisterPrinter::DayRegisterPrinter(const DayRegisterData &data) : d(new Impl)
{
    d->data = data;
}

DayRegisterPrinter::~DayRegisterPrinter() = default;

int DayRegisterPrinter::pageCount() const
{
    return d->pages;
}

void DayRegisterPrinter::Impl::setGeometry(QPagedPaintDevice &dev, double pageHeight, double pageWidth)
{
    device = &dev;
    mm = dev.logicalDpiY() / 25.4;
    width = pageWidth;
    padX = 1.2 * mm;
    padY = 0.8 * mm;
    // The footer's height stays free at the bottom of every page; rows are placed only above it.
    bodyHeight = pageHeight - footerHeight();
    columnX[0] = 0;
    // Cumulative edges: a width of 1000 gives 0, 70, 320, 700, 830, 1000.
    for (int c = 0; c < 5; ++c)
        columnX[c + 1] = columnX[c] + ColumnShares[c] * width;
}

double DayRegisterPrinter::Impl::cellHeight(const QStringList &texts, const QFont &font) const
{
    double h = 0;
    for (int c = 0; c < texts.size(); ++c)
        h = qMax(h, textHeight(texts[c], font, columnX[c + 1] - columnX[c] - 2 * padX));
    return h + 2 * padY;
}

QStringList DayRegisterPrinter::Impl::itemCells(const DayRegisterItem &item) const
{
    return {item.npp, item.komu, item.subject, item.paySum, item.bank};
}

double DayRegisterPrinter::Impl::titleHeight() const
{
    // Must follow paintTitle's lines and its 4 mm gap; the extra 1.5 mm leaves room under the last
    // caption.
    return textHeight(QStringLiteral("Реестр"), titleFont(), width)
           + textHeight(QStringLiteral("текущих платежей"), subtitleFont(), width)
           + textHeight(data.branchName, titleFont(), width)
           + textHeight(QStringLiteral("за ") + data.dayText(), subtitleFont(), width) + 4 * mm
           + textHeight(QStringLiteral("Остатки на начало дня:"), textFont(), width) + 1.5 * mm;
}

double DayRegisterPrinter::Impl::bankHeight(int bank) const
{
    // Never below lineHeight, so bank lines are as tall as unwrapped payment lines; lineHeight
    // must be set first, as buildRows does.
    const DayRegisterBank &b = data.banks[bank];
    // The bank cells span the first two and the next two columns of the payment table.
    return qMax(lineHeight, qMax(textHeight(b.name, textFont(), columnX[2] - 2 * padX),
                                 textHeight(b.startSum, textFont(), columnX[4] - columnX[2] - 2 * padX))
                                + 2 * padY);
}

double DayRegisterPrinter::Impl::startTotalHeight() const
{
    // Mirrors paintStartTotal: 2 mm, the caption in the width of three columns, 4 mm, then the
    // column heads.
    return 2 * mm + textHeight(QStringLiteral("Итого остаток на начало дня:"), boldFont(), columnX[3]) + 4 * mm
           + cellHeight(ColumnHeads, headFont());
}

double DayRegisterPrinter::Impl::closingHeight() const
{
    const double l = textHeight(QStringLiteral("Итого:"), boldFont(), width);
    const double t = textHeight(QStringLiteral("Ожидаемые поступления за день:"), textFont(), width);
    const double dir = textHeight(data.dirFio, textFont(), width - 90 * mm);
    const double buhg = textHeight(data.buhgFio, textFont(), width - 90 * mm);
    // Mirrors paintClosing: padding, the total line, 3 mm, the two expected sums, 11 mm, the
    // director's line, 6 mm and the accountant's line, each signature as tall as its caption or
    // its wrapped name.
    return padY + l + 3 * mm + 2 * t + 1 * mm + 10 * mm + qMax(t, dir) + 6 * mm + qMax(t, buhg);
}

double DayRegisterPrinter::Impl::headerHeight() const
{
    // Mirrors paintHeader: the continuation caption, 2 mm and the column heads.
    return textHeight(QStringLiteral("Продолжение реестра за ") + data.dayText(), subtitleFont(), width) + 2 * mm
           + cellHeight(ColumnHeads, headFont());
}

bool DayRegisterPrinter::Impl::buildRows(const WorkProgress &progress)
{
    rows.clear();
    // The first page holds 24 lines between the column heads and the totals, bank lines
    // included, as the register was designed: with the item rule the last payment of a long
    // list then goes to the next page with the totals.
    const double title = titleHeight();
    const double natural = QFontMetricsF(textFont(), device).height() + 2 * padY;
    // The lines stretch so that 24 of them fill the room left by the title, the start total and
    // the closing, but never below one natural line. With bodyHeight 6400, title 900, start total
    // 500 and closing 1000 that gives (6400 - 2400) / 24 ≈ 166.7 pixels.
    lineHeight = qMax(natural, (bodyHeight - title - startTotalHeight() - closingHeight()) / 24);
    rows.append({Band::Title, 0, title, false});
    for (int b = 0; b < data.banks.size(); ++b)
        rows.append({Band::Bank, b, bankHeight(b), false});
    // The column heads stay with the first payment line, the last payment line with the totals.
    rows.append({Band::StartTotal, 0, startTotalHeight(), !data.items.isEmpty()});
    const QFont font = cellFont();
    const int n = int(data.items.size());
    for (int i = 0; i < n; ++i) {
        // Progress is reported every 50 items on a scale of 2n, this pass taking the first half; a
        // false answer stops the print.
        if (progress && i % 50 == 0 && !progress(i, 2 * qint64(n)))
            return false;
        const DayRegisterItem &item = data.items[i];
        // Blank items take exactly one line; others grow when a cell wraps.
        const double height = item.blank ? lineHeight : qMax(lineHeight, cellHeight(itemCells(item), font));
        // Only the last item is chained, to the closing band that follows.
        rows.append({Band::Item, i, height, i == n - 1});
    }
    rows.append({Band::Closing, 0, closingHeight(), false});
    return true;
}

void DayRegisterPrinter::Impl::paginate()
{
    layout.clear();
    // Only with more than ContinuationItems items do later pages start below the repeated header;
    // the first page always starts at 0.
    const double top = data.hasContinuationHeader() ? headerHeight() : 0;
    layout.append(Page());
    double y = 0;
    auto newPage = [&] {
        layout.append(Page());
        y = top;
    };
    int r = 0;
    while (r < rows.size()) {
        int end = r; // the group: rows chained by keepWithNext
        double height = rows[r].height;
        // Gathers the chain from r: with a single item, the start total, the item and the closing
        // form one group.
        while (rows[end].keepWithNext && end + 1 < rows.size())
            height += rows[++end].height;
        // A new page opens only when the current one already holds rows, so an oversize group on
        // an empty page does not open pages endlessly.
        if (y + height > bodyHeight && !layout.last().rows.isEmpty())
            newPage();
        if (y + height <= bodyHeight) {
            for (; r <= end; ++r) {
                layout.last().rows.append({r, y});
                y += rows[r].height;
            }
            continue;
        }
        // A group taller than a page: row by row; a row taller than a page is cut at the page's end.
        for (; r <= end; ++r) {
            // A row that does not fit still moves to a fresh page, unless the page is empty; then
            // it is placed at the top whatever its height.
            if (y + rows[r].height > bodyHeight && !layout.last().rows.isEmpty())
                newPage();
            layout.last().rows.append({r, y});
            y += rows[r].height;
        }
    }
}

void DayRegisterPrinter::Impl::cells(QPainter &p, double y, double height, const QStringList &texts,
                                     const QFont &font, const QVector<Qt::Alignment> &aligns, const double *x) const
{
    for (int c = 0; c < texts.size(); ++c) {
        const QRectF cell(x[c], y, x[c + 1] - x[c], height);
        p.drawRect(cell);
        // Text sits inside the padding and is always centred vertically; a missing alignment means
        // left.
        text(p, cell.adjusted(padX, padY, -padX, -padY), texts[c], font, aligns.value(c, Qt::AlignLeft) | Qt::AlignVCenter);
    }
}

void DayRegisterPrinter::Impl::paintHeads(QPainter &p, double y) const
{
    const QVector<Qt::Alignment> centred(5, Qt::AlignHCenter);
    // The heads are as tall as their tallest wrapped head, the same cellHeight the measuring side
    // uses.
    cells(p, y, cellHeight(ColumnHeads, headFont()), ColumnHeads, headFont(), centred, columnX);
}

void DayRegisterPrinter::Impl::paintTitle(QPainter &p, double y) const
{
    y += line(p, y, QStringLiteral("Реестр"), titleFont(), Qt::AlignHCenter);
    y += line(p, y, QStringLiteral("текущих платежей"), subtitleFont(), Qt::AlignHCenter);
    y += line(p, y, data.branchName, titleFont(), Qt::AlignHCenter);
    y += line(p, y, QStringLiteral("за ") + data.dayText(), subtitleFont(), Qt::AlignHCenter);
    y += 4 * mm;
    // This caption's height is not added here; titleHeight reserves it with the 1.5 mm after it.
    line(p, y, QStringLiteral("Остатки на начало дня:"), textFont(), Qt::AlignLeft);
}

void DayRegisterPrinter::Impl::paintStartTotal(QPainter &p, double y) const
{
    y += 2 * mm;
    const double h = textHeight(QStringLiteral("Итого остаток на начало дня:"), boldFont(), columnX[3]);
    text(p, QRectF(0, y, columnX[3], h), QStringLiteral("Итого остаток на начало дня:"), boldFont());
    // The start total is right-aligned over columns 2 and 3, where the bank balances stand.
    text(p, QRectF(columnX[2] + padX, y, columnX[4] - columnX[2] - 2 * padX, h), data.startTotal, boldFont(),
         Qt::AlignRight | Qt::AlignTop);
    paintHeads(p, y + h + 4 * mm);
}

void DayRegisterPrinter::Impl::paintClosing(QPainter &p, double y) const
{
    y += padY;
    // Only the x and width of this rectangle are used: the sums line up in column 3, under the
    // payment amounts.
    const QRectF sum(columnX[3] + padX, 0, columnX[4] - columnX[3] - 2 * padX, 0);
    const double l = textHeight(QStringLiteral("Итого:"), boldFont(), width);
    // "Итого:" ends at column 3's left edge, just before the total.
    text(p, QRectF(0, y, columnX[3] - padX, l), QStringLiteral("Итого:"), boldFont(), Qt::AlignRight);
    text(p, QRectF(sum.left(), y, sum.width(), l), data.payTotal, boldFont(), Qt::AlignRight);
    y += l + 3 * mm;
    const double t = textHeight(QStringLiteral("Ожидаемые поступления за день:"), textFont(), width);
    const std::pair<QString, QString> sums[] = {{QStringLiteral("Ожидаемые поступления за день:"), data.incomeSum},
                                                {QStringLiteral("Ожидаемый остаток на конец дня:"), data.dayOstatok}};
    for (const auto &[caption, value] : sums) {
        text(p, QRectF(0, y, columnX[3], t), caption, textFont());
        text(p, QRectF(sum.left(), y, sum.width(), t), value, textFont(), Qt::AlignRight);
        y += t;
    }
    y += 1 * mm + 10 * mm;
    const std::pair<QString, QString> signatures[] = {{QStringLiteral("Директор:"), data.dirFio},
                                                      {QStringLiteral("Главный бухгалтер"), data.buhgFio}};
    bool first = true;
    for (const auto &[caption, fio] : signatures) {
        // The 6 mm gap comes only between the two signatures, as in closingHeight.
        if (!first)
            y += 6 * mm;
        first = false;
        text(p, QRectF(0, y, 45 * mm, t), caption, textFont());
        text(p, QRectF(45 * mm, y, 45 * mm, t), QStringLiteral("______________"), textFont());
        // The name wraps in the width right of the caption and the underline, 45 mm each.
        const double h = textHeight(fio, textFont(), width - 90 * mm);
        text(p, QRectF(90 * mm, y, width - 90 * mm, h), fio, textFont());
        y += qMax(t, h);
    }
}

void DayRegisterPrinter::Impl::paintRow(QPainter &p, const Row &row, double y) const
{
    switch (row.band) {
    case Band::Title:
        paintTitle(p, y);
        break;
    case Band::Bank: {
        const DayRegisterBank &b = data.banks[row.index];
        // Three edges make two cells: the name over columns 0 and 1, the balance over 2 and 3;
        // nothing is drawn in column 4.
        const double x[] = {columnX[0], columnX[2], columnX[4]};
        cells(p, y, row.height, {b.name, b.startSum}, textFont(), {Qt::AlignLeft, Qt::AlignRight}, x);
        break;
    }
    case Band::StartTotal:
        paintStartTotal(p, y);
        break;
    case Band::Item: {
        const DayRegisterItem &item = data.items[row.index];
        // Pagination still reserved this row's height, so the gap stays.
        if (item.blank)
            break; // an empty line, its borders switched off
        cells(p, y, row.height, itemCells(item), cellFont(),
              {Qt::AlignHCenter, Qt::AlignLeft, Qt::AlignLeft, Qt::AlignRight, Qt::AlignLeft}, columnX);
        break;
    }
    case Band::Closing:
        paintClosing(p, y);
        break;
    }
}

void DayRegisterPrinter::Impl::paintHeader(QPainter &p) const
{
    // Drawn at the top of each later page; paginate starts those pages at headerHeight so the rows
    // land below it.
    const double h = line(p, 0, QStringLiteral("Продолжение реестра за ") + data.dayText(), subtitleFont(),
                          Qt::AlignHCenter);
    paintHeads(p, h + 2 * mm);
}

void DayRegisterPrinter::Impl::paintFooter(QPainter &p, int page, double pageHeight) const
{
    // Page numbers are 1-based.
    const QString s = QStringLiteral("Страница ") + QString::number(page + 1);
    const double h = textHeight(s, footerFont(), width);
    text(p, QRectF(0, pageHeight - h, width, h), s, footerFont(), Qt::AlignRight);
}

bool DayRegisterPrinter::print(QPagedPaintDevice &device, const WorkProgress &progress)
{
    // The register's own page: A4 with 10 mm margins, in the orientation the device is set to.
    QPageLayout page = device.pageLayout();
    // Size and margins are set here; the orientation set on the device before the call stays.
    page.setPageSize(QPageSize(QPageSize::A4));
    page.setUnits(QPageLayout::Millimeter);
    page.setMargins(QMarginsF(10, 10, 10, 10));
    device.setPageLayout(page);

    QPainter painter;
    // If painting cannot begin, nothing is measured and pageCount keeps its earlier value.
    if (!painter.begin(&device))
        return false;
    // Device pixels inside the margins; the height, less the footer, becomes bodyHeight.
    const QRect paintRect = device.pageLayout().paintRectPixels(device.logicalDpiX());
    d->setGeometry(device, paintRect.height(), paintRect.width());
    if (!d->buildRows(progress)) {
        painter.end();
        return false;
    }
    d->paginate();
    // pageCount reports this once print has laid out the pages.
    d->pages = int(d->layout.size());

    QPen pen(Qt::black);
    pen.setWidthF(0.25 * d->mm);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Laying out counted the first half, the pages count the second.
    const qint64 half = qMax<qint64>(d->data.items.size(), 1);
    for (int p = 0; p < d->pages; ++p) {
        if (progress && !progress(half + (p + 1) * half / d->pages, 2 * half)) {
            painter.end();
            return false;
        }
        // The device starts on its first page, so only later pages need newPage; the header
        // condition matches the top used in paginate.
        if (p > 0) {
            device.newPage();
            if (d->data.hasContinuationHeader())
                d->paintHeader(painter);
        }
        for (const Placed &placed : d->layout[p].rows)
            d->paintRow(painter, d->rows[placed.row], placed.y);
        // The footer is drawn at the bottom of the paint rectangle, in the band bodyHeight leaves
        // free.
        d->paintFooter(painter, p, paintRect.height());
    }
    painter.end();
    return true;
}

bool DayRegisterPrinter::printToPdf(const DayRegisterData &data, const QString &fileName, QString *error)
{
    const bool ok = PdfFile::write(fileName, data.title(), 600, [&](QPdfWriter &pdf, QString *) {
        // print keeps the device's orientation, so this makes the PDF portrait A4.
        pdf.setPageOrientation(QPageLayout::Portrait);
        return DayRegisterPrinter(data).print(pdf);
    }, error);
    // A generic message is set only when PdfFile::write failed without giving one.
    if (!ok && error && error->isEmpty())
        *error = QStringLiteral("Не удалось записать файл %1.").arg(fileName);
    return ok;
}
