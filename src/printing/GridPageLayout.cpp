/*
 * Computes the printed geometry of a grid and paints it page by page. The constructor runs in a
 * fixed order: column widths first, which may also shrink the font, then column bands and the font
 * metrics, then the title cells. paginate() must run before painting, because it fills the row
 * heights, the per-cell one-line widths and the page list that paintPage() and rowsUpTo() read.
 * Each page holds a run of rows and one band of columns. Painting reuses the widths measured
 * during pagination, so those texts are not measured again.
 */
#include "GridPageLayout.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPaintDevice>
#include <QPainter>

namespace {

// Caps a cell's height at twelve lines, so one long text cannot take a whole page; paintCell()
// clips the rest.
constexpr int MaxLinesPerRow = 12;   // a runaway text never fills a page with one row
constexpr int OptimalSampleRows = 5000; // optimal widths look at the first rows only
constexpr qreal NarrowestScale = 0.7;   // below this a wide grid is split into bands instead
// Marker stored in m_oneLine; it is distinct from the -1 "not measured" value, and paintCell()
// treats it as "must wrap".
constexpr float WrappedText = -2;       // a cell's text that takes more than one line
const QColor TitleFill(224, 224, 224);
const QColor FooterFill(240, 240, 240);

QStringList levelsOf(const QString &title)
{
    // A title "Totals|Debit" has two header levels, "Totals" above "Debit"; a title without '|'
    // has one.
    return title.split(QLatin1Char('|'));
}

} // namespace

GridPageLayout::GridPageLayout(const GridSource &source, const GridPrintOptions &options, QPaintDevice &device,
                               qreal pageWidth)
    : m_source(source), m_options(options), m_device(device)
{
    // The size is forced to 8 pt whatever the family; measureWidths() may shrink it further before
    // the metrics are built below.
    m_font = options.fontFamily.isEmpty() ? QFont() : QFont(options.fontFamily);
    m_font.setPointSizeF(8);
    m_rows = source.rowCount();
    // Must run before the metrics are created, because fitting can change m_font's point size.
    measureWidths(pageWidth);
    // Runs after measureWidths() because it clamps the scaled widths to the page, and
    // buildTitles() later measures title text against those clamped widths.
    buildBands(pageWidth);
    m_boldFont = m_font;
    m_boldFont.setBold(true);
    m_metrics = QFontMetricsF(m_font, &m_device);
    m_boldMetrics = QFontMetricsF(m_boldFont, &m_device);
    const QFontMetricsF &fm = m_metrics;
    m_lineHeight = fm.lineSpacing();
    // The cell padding is a fifth of the font height, but never less than one device pixel.
    m_pad = qMax<qreal>(1, fm.height() * 0.2);
    // Needs m_lineHeight and m_pad, so it must come after they are set.
    buildTitles();
}

void GridPageLayout::measureWidths(qreal pageWidth)
{
    const int columns = m_source.columnCount();
    // Source widths are in 96-dpi units; on a 300-dpi device a width of 100 becomes 312.5 pixels.
    const qreal scale = m_device.logicalDpiX() / 96.0;
    m_widths.resize(columns);
    if (m_options.optimalColumnWidths) {
        const QFontMetricsF fm(m_font, &m_device);
        QFont bold = m_font;
        bold.setBold(true);
        const QFontMetricsF bm(bold, &m_device);
        // The optimal width of a column is its widest title word in bold, its widest text among
        // the first 5000 rows, or its bold footer, whichever is largest, plus 0.6 of a line height
        // of padding.
        const qreal pad = fm.height() * 0.6;
        const int sample = qMin(m_rows, OptimalSampleRows);
        for (int c = 0; c < columns; ++c) {
            qreal w = 0;
            // Titles are measured word by word, because a title may wrap at spaces while a cell
            // text is measured whole.
            for (const QString &level : levelsOf(m_source.title(c)))
                for (const QString &word : level.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                    w = qMax(w, bm.horizontalAdvance(word));
            for (int r = 0; r < sample; ++r)
                w = qMax(w, fm.horizontalAdvance(m_source.text(r, c)));
            if (m_source.hasFooter())
                w = qMax(w, bm.horizontalAdvance(m_source.footerText(c)));
            m_widths[c] = w + pad;
        }
    } else {
        for (int c = 0; c < columns; ++c)
            m_widths[c] = qMax(1, m_source.width(c)) * scale;
    }
    qreal total = 0;
    for (qreal w : m_widths)
        total += w;
    // Also covers a grid with no columns, which leaves the widths and font alone.
    if (total <= 0)
        return;
    // Fitting scales to the page width; a grid a little wider than the page is narrowed too.
    // The font shrinks with the grid, never grows.
    const qreal factor = pageWidth / total;
    // A page 2000 px wide and a total of 2500 give a factor of 0.8, which is at least 0.7, so the
    // grid is narrowed even without fitting and the 8 pt font becomes 6.4 pt. A total of 4000
    // gives 0.5: without fitting it is left alone and split into bands instead.
    if (m_options.fitToPageWidth || (factor < 1 && factor >= NarrowestScale)) {
        for (qreal &w : m_widths)
            w *= factor;
        if (factor < 1)
            m_font.setPointSizeF(qMax<qreal>(3, m_font.pointSizeF() * factor));
    }
}

void GridPageLayout::buildBands(qreal pageWidth)
{
    m_bands.clear();
    Band band;
    qreal used = 0;
    for (int c = 0; c < m_widths.size(); ++c) {
        // A band closes only when it already has a column and the next one would pass the page
        // width by more than half a pixel. With a 1000 px page and widths 400, 500 and 300, this
        // gives the bands [0,2) and [2,3).
        if (band.end > band.first && used + m_widths[c] > pageWidth + 0.5) {
            m_bands.append(band);
            band = Band{c, c};
            used = 0;
        }
        // A single column wider than the page is cut to it.
        m_widths[c] = qMin(m_widths[c], pageWidth);
        used += m_widths[c];
        band.end = c + 1;
    }
    // Also appends an empty band for a grid with no columns, so m_bands is never empty and
    // paintPage() can look up band 0.
    m_bands.append(band);
}

void GridPageLayout::buildTitles()
{
    const int columns = m_source.columnCount();
    QVector<QStringList> levels(columns);
    int depth = 1;
    for (int c = 0; c < columns; ++c) {
        levels[c] = levelsOf(m_source.title(c));
        depth = qMax(depth, int(levels[c].size()));
    }
    // Upper levels join with the next column while the whole path above is the same; the last
    // level of a column reaches down to the lowest title row.
    for (int c = 0; c < columns; ++c) {
        const int own = levels[c].size();
        for (int r = 0; r < own; ++r) {
            const bool last = r == own - 1;
            // Skips an upper level already covered by the span of the column to its left. That
            // happens only when the left column has a deeper level at r and the same path down to
            // r.
            if (!last && c > 0 && levels[c - 1].size() - 1 > r && levels[c - 1].mid(0, r + 1) == levels[c].mid(0, r + 1))
                continue; // drawn by the span starting to the left
            TitleCell cell;
            cell.column = c;
            cell.row = r;
            cell.text = levels[c][r];
            // A column's deepest level stretches down to the bottom title row. With "A|B" and "D",
            // depth is 2 and "D" spans both rows.
            cell.rows = last ? depth - r : 1;
            if (!last)
                while (cell.column + cell.columns < columns) {
                    const QStringList &next = levels[cell.column + cell.columns];
                    if (next.size() - 1 <= r || next.mid(0, r + 1) != levels[c].mid(0, r + 1))
                        break;
                    ++cell.columns;
                }
            m_titleCells.append(cell);
        }
    }
    // Single-row cells set the heights first; a taller multi-row cell then adds only its
    // shortfall, and puts it in its bottom row.
    m_titleRowHeights.fill(m_lineHeight + 2 * m_pad, depth);
    auto spanWidth = [this](const TitleCell &cell) {
        qreal w = 0;
        for (int i = 0; i < cell.columns; ++i)
            w += m_widths[cell.column + i];
        return w;
    };
    for (const TitleCell &cell : std::as_const(m_titleCells))
        if (cell.rows == 1)
            m_titleRowHeights[cell.row] = qMax(m_titleRowHeights[cell.row],
                                               textHeight(cell.text, spanWidth(cell), m_boldFont) + 2 * m_pad);
    for (const TitleCell &cell : std::as_const(m_titleCells)) {
        if (cell.rows == 1)
            continue;
        qreal have = 0;
        for (int r = cell.row; r < cell.row + cell.rows; ++r)
            have += m_titleRowHeights[r];
        const qreal need = textHeight(cell.text, spanWidth(cell), m_boldFont) + 2 * m_pad;
        if (need > have)
            m_titleRowHeights[cell.row + cell.rows - 1] += need - have;
    }
    if (m_source.hasFooter()) {
        m_footerHeight = m_lineHeight + 2 * m_pad;
        for (int c = 0; c < columns; ++c)
            m_footerHeight = qMax(m_footerHeight, textHeight(m_source.footerText(c), m_widths[c], m_boldFont) + 2 * m_pad);
    }
}

const QFontMetricsF &GridPageLayout::metrics(const QFont &font) const
{
    // Matches by address, so only the members m_font and m_boldFont use the prebuilt metrics. Any
    // other font rebuilds m_otherMetrics, and the returned reference stays valid only until the
    // next such call.
    if (&font == &m_font)
        return m_metrics;
    if (&font == &m_boldFont)
        return m_boldMetrics;
    m_otherMetrics.emplace(font, &m_device);
    return *m_otherMetrics;
}

qreal GridPageLayout::textHeight(const QString &text, qreal width, const QFont &font) const
{
    const QFontMetricsF &fm = metrics(font);
    const qreal room = qMax<qreal>(1, width - 2 * m_pad);
    // The fast path returns one line when the text has no line break and fits inside the padded
    // width; otherwise the text is wrapped and capped.
    if (!text.contains(QLatin1Char('\n')) && fm.horizontalAdvance(text) <= room)
        return fm.lineSpacing();
    const qreal h = fm.boundingRect(QRectF(0, 0, room, 1e9), Qt::TextWordWrap | Qt::AlignLeft, text).height();
    return qMin(h, fm.lineSpacing() * MaxLinesPerRow);
}

qreal GridPageLayout::rowHeight(int row) const
{
    return m_rowHeights.at(row);
}

qreal GridPageLayout::titleHeight() const
{
    qreal h = 0;
    for (qreal r : m_titleRowHeights)
        h += r;
    return h;
}

qreal GridPageLayout::columnLeft(int column, const Band &band) const
{
    qreal x = 0;
    for (int c = band.first; c < column; ++c)
        x += m_widths[c];
    return x;
}

bool GridPageLayout::paginate(const Frame &frame, const WorkProgress &progress)
{
    const int columns = m_source.columnCount();
    m_rowHeights.resize(m_rows);
    // Every cell starts as -1, meaning "not measured".
    m_oneLine.fill(-1, qsizetype(m_rows) * columns);
    // Grids repeat their texts (dates, names, banks): each is measured once.
    QHash<QString, qreal> widths;
    for (int r = 0; r < m_rows; ++r) {
        qreal h = m_lineHeight;
        for (int c = 0; c < columns; ++c) {
            const QString text = m_source.text(r, c);
            // textHeight() with the width of a line kept for painting
            qreal width = -1;
            if (!text.contains(QLatin1Char('\n'))) {
                const auto known = widths.constFind(text);
                if (known != widths.constEnd()) {
                    width = *known;
                } else {
                    width = m_metrics.horizontalAdvance(text);
                    // The cache stops growing at 200000 distinct texts; later new texts are still
                    // measured, just not kept.
                    if (widths.size() < 200000)
                        widths.insert(text, width);
                }
            }
            const qreal room = qMax<qreal>(1, m_widths[c] - 2 * m_pad);
            // A text with a line break keeps width -1, so it always takes the wrap path.
            if (width >= 0 && width <= room) {
                m_oneLine[qsizetype(r) * columns + c] = float(width);
                h = qMax(h, m_metrics.lineSpacing());
            } else {
                m_oneLine[qsizetype(r) * columns + c] = WrappedText;
                const qreal wrapped = m_metrics.boundingRect(QRectF(0, 0, room, 1e9), Qt::TextWordWrap | Qt::AlignLeft, text).height();
                h = qMax(h, qMin(wrapped, m_metrics.lineSpacing() * MaxLinesPerRow));
            }
        }
        m_rowHeights[r] = h + 2 * m_pad;
        // Row measuring reports only the first half of the work, every 500 rows. Painting in
        // GridPrinter reports the second half.
        if (progress && r % 500 == 499 && !progress(r + 1, 2 * qint64(m_rows)))
            return false;
    }

    m_pages.clear();
    const qreal titles = titleHeight();
    Page page;
    // Only the first page loses the text above the grid; later pages lose only the repeated title
    // rows.
    qreal room = frame.pageHeight - frame.titleHeight - titles;
    for (int r = 0; r < m_rows; ++r) {
        // A row taller than the room left starts a new page, unless the page is still empty. So an
        // oversized row still sits alone on its own page and the loop always advances.
        if (rowHeight(r) > room && page.end > page.first) {
            m_pages.append(page);
            page = Page{r, r, true, false};
            room = frame.pageHeight - titles;
        }
        room -= rowHeight(r);
        page.end = r + 1;
    }
    // For rows [40,60) with no room left for the footer, row 59 moves to a new page [59,60) with
    // the footer. A page holding a single row instead gets a new, row-less page for the footer.
    if (m_footerHeight > 0 && m_footerHeight > room && page.end > page.first) {
        // The footer never stands alone when the page can give it its last row.
        if (page.end - page.first >= 2) {
            const int last = page.end - 1;
            page.end = last;
            m_pages.append(page);
            page = Page{last, last + 1, true, false};
            room = frame.pageHeight - titles - rowHeight(last);
        } else {
            m_pages.append(page);
            page = Page{page.end, page.end, true, false};
            room = frame.pageHeight - titles;
        }
    }
    page.footer = m_footerHeight > 0;
    room -= m_footerHeight;
    m_pages.append(page);
    // When the after-grid text and its gap do not fit below the grid, an extra page without titles
    // is added; paintPage() draws nothing on it and GridPrinter puts the text there.
    if (frame.afterHeight > 0 && frame.afterHeight + lineGap() > room)
        m_pages.append(Page{m_rows, m_rows, false, false});
    if (m_bands.size() > 1) {
        // The same rows once per band of columns, band after band.
        QVector<Page> banded;
        for (const Page &rows : std::as_const(m_pages))
            for (int b = 0; b < (rows.titles ? m_bands.size() : 1); ++b) {
                Page p = rows;
                p.band = b;
                banded.append(p);
            }
        m_pages = banded;
    }
    return true;
}

int GridPageLayout::rowsUpTo(int pages) const
{
    // With pages [0,40) and [40,75), rowsUpTo(1) is 40, and any larger count is clamped to the
    // last page, giving 75.
    if (pages <= 0 || m_pages.isEmpty())
        return 0;
    return m_pages.at(qMin(pages, int(m_pages.size())) - 1).end;
}

void GridPageLayout::paintCell(QPainter &painter, const QRectF &rect, const QString &text, Qt::Alignment alignment,
                               const QColor &fill, const QFontMetricsF &fm, qreal oneLine) const
{
    if (fill.isValid())
        painter.fillRect(rect, fill);
    painter.drawRect(rect);
    if (text.isEmpty())
        return;
    const QRectF inner = rect.adjusted(m_pad, m_pad, -m_pad, -m_pad);
    // Paginating measured the rows' texts; a text that did not fit there does not fit here.
    const qreal width = oneLine >= 0                                                  ? oneLine
                        : oneLine == WrappedText || text.contains(QLatin1Char('\n')) ? inner.width() + 1
                                                                                     : fm.horizontalAdvance(text);
    if (width <= inner.width()) {
        // One line that fits: placed by hand, which spares a text layout and a clip per cell
        // (thousands of pages print in seconds, and the PDF stays small).
        qreal x = inner.left();
        if (alignment & Qt::AlignRight)
            x = inner.right() - width;
        else if (alignment & Qt::AlignHCenter)
            x = inner.left() + (inner.width() - width) / 2;
        // Centres one line vertically: the top of the inner rect, plus half of the unused height,
        // plus the ascent to reach the baseline.
        const qreal y = inner.top() + (inner.height() - fm.height()) / 2 + fm.ascent();
        painter.drawText(QPointF(x, y), text);
        return;
    }
    painter.save();
    // Wrapped text can be taller than the capped row height, so it is clipped to its cell.
    painter.setClipRect(rect);
    painter.drawText(inner, int(alignment) | Qt::TextWordWrap, text);
    painter.restore();
}

qreal GridPageLayout::paintPage(QPainter &painter, int pageIndex, qreal top) const
{
    const Page &page = m_pages.at(pageIndex);
    if (!page.titles)
        return top;
    const Band &band = m_bands.at(page.band);
    QPen pen(Qt::black);
    // The pen is one device pixel wide, or thicker above 300 dpi, so lines do not disappear at
    // high resolution.
    pen.setWidthF(qMax<qreal>(1, m_device.logicalDpiX() / 300.0));
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);

    qreal y = top;
    painter.setFont(m_boldFont);
    // rowTops[r] is the top of title row r, and the last entry is the bottom of the titles, so a
    // cell's height is the difference between two entries.
    QVector<qreal> rowTops(m_titleRowHeights.size() + 1, y);
    for (int r = 0; r < m_titleRowHeights.size(); ++r)
        rowTops[r + 1] = rowTops[r] + m_titleRowHeights[r];
    for (const TitleCell &cell : m_titleCells) {
        // A title span is cut to the band. A cell over columns 2..5 on the band [4,8) is drawn
        // over columns 4 and 5 only.
        const int from = qMax(cell.column, band.first);
        const int to = qMin(cell.column + cell.columns, band.end);
        if (from >= to)
            continue;
        qreal width = 0;
        for (int c = from; c < to; ++c)
            width += m_widths[c];
        const QRectF rect(columnLeft(from, band), rowTops[cell.row], width, rowTops[cell.row + cell.rows] - rowTops[cell.row]);
        paintCell(painter, rect, cell.text, Qt::AlignCenter, TitleFill, m_boldMetrics);
    }
    y = rowTops.last();

    painter.setFont(m_font);
    const int columns = m_source.columnCount();
    QVector<Qt::Alignment> alignments(columns);
    for (int c = band.first; c < band.end; ++c)
        alignments[c] = m_source.alignment(c) | Qt::AlignVCenter;
    for (int r = page.first; r < page.end; ++r) {
        qreal x = 0;
        const qreal h = rowHeight(r);
        for (int c = band.first; c < band.end; ++c) {
            const qsizetype cell = qsizetype(r) * columns + c;
            paintCell(painter, QRectF(x, y, m_widths[c], h), m_source.text(r, c), alignments[c], QColor(), m_metrics,
                      cell < m_oneLine.size() ? m_oneLine[cell] : -1);
            x += m_widths[c];
        }
        y += h;
    }
    if (page.footer) {
        painter.setFont(m_boldFont);
        qreal x = 0;
        for (int c = band.first; c < band.end; ++c) {
            paintCell(painter, QRectF(x, y, m_widths[c], m_footerHeight), m_source.footerText(c),
                      m_source.alignment(c) | Qt::AlignVCenter, FooterFill, m_boldMetrics);
            x += m_widths[c];
        }
        y += m_footerHeight;
    }
    return y;
}
