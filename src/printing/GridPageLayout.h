#pragma once

#include "GridPrintOptions.h"
#include "GridSource.h"

#include <QFont>
#include <QFontMetricsF>
#include <QVector>
#include <optional>

class QPaintDevice;
class QPainter;

// The grid part of a printed page: column widths in device pixels (scaled to the page when asked
// or when the grid is a little wider than the page; a much wider grid is printed in bands of
// columns, each band's pages after the other's for the same rows), the title rows with their "|" levels (upper levels
// spanning the columns they share), rows that wrap long texts, the footer row, and the page
// breaks. Paginate once, then paint page by page.
class GridPageLayout
{
public:
    struct Frame {
        qreal pageHeight = 0;  // for the grid, the title and the after-grid text
        qreal titleHeight = 0; // the text above the grid on the first page
        qreal afterHeight = 0; // the text after the grid on the last page
    };

    GridPageLayout(const GridSource &source, const GridPrintOptions &options, QPaintDevice &device, qreal pageWidth);

    QFont font() const { return m_font; }
    qreal lineGap() const { return m_lineHeight * 0.5; }
    QVector<qreal> columnWidths() const { return m_widths; }

    // Lays every row out; false when cancelled through progress.
    bool paginate(const Frame &frame, const WorkProgress &progress);
    int pageCount() const { return m_pages.size(); }
    int rowCount() const { return m_rows; }
    int rowsUpTo(int pages) const; // rows on the pages before `pages`
    int firstRow(int page) const { return m_pages.at(page).first; }
    int endRow(int page) const { return m_pages.at(page).end; }
    int bandCount() const { return m_bands.size(); }
    int band(int page) const { return m_pages.at(page).band; }

    // Paints the grid part of a page from `top`; returns the y below it.
    qreal paintPage(QPainter &painter, int page, qreal top) const;

private:
    struct Page {
        int first = 0;
        int end = 0; // one past the last row
        bool titles = true;
        bool footer = false;
        int band = 0;
    };
    struct Band {
        int first = 0;
        int end = 0; // one past the last column
    };
    struct TitleCell {
        int column = 0;
        int columns = 1; // spanned to the right
        int row = 0;
        int rows = 1; // spanned downwards
        QString text;
    };

    void measureWidths(qreal pageWidth);
    void buildTitles();
    qreal textHeight(const QString &text, qreal width, const QFont &font) const;
    qreal rowHeight(int row) const;
    qreal titleHeight() const;
    qreal columnLeft(int column, const Band &band) const;
    void buildBands(qreal pageWidth);
    void paintCell(QPainter &painter, const QRectF &rect, const QString &text, Qt::Alignment alignment,
                   const QColor &fill, const QFontMetricsF &fm, qreal oneLine = -1) const;
    const QFontMetricsF &metrics(const QFont &font) const;

    const GridSource &m_source;
    GridPrintOptions m_options;
    QPaintDevice &m_device;
    QFont m_font;
    QFont m_boldFont;
    qreal m_lineHeight = 0;
    qreal m_pad = 0;
    QVector<qreal> m_widths;
    QVector<TitleCell> m_titleCells;
    QVector<qreal> m_titleRowHeights;
    qreal m_footerHeight = 0;
    QVector<qreal> m_rowHeights;
    // Metrics of the two fonts, made once: every cell is measured.
    QFontMetricsF m_metrics{QFont()};
    QFontMetricsF m_boldMetrics{QFont()};
    mutable std::optional<QFontMetricsF> m_otherMetrics;
    // Per cell (row * columns + column) the width of a text that fits on one line, else -1:
    // measured when paginating, so that painting does not measure it again.
    QVector<float> m_oneLine;
    QVector<Page> m_pages;
    QVector<Band> m_bands;
    int m_rows = 0;
};
