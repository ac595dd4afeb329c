#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

// Reads exported files back with programs we did not write: Debian's Python with xlrd, openpyxl
// and its csv and html modules, and LibreOffice. Every reader gives the sheets as JSON:
// [{"name": ..., "rows": [[cell, ...], ...], "bold": first title cell bold, "freeze": ...}],
// a cell being a number, "D:yyyy-mm-dd" for a date, a text, or null when empty. Spreadsheets
// add "formats" (the number format of each number cell, else null) and "formulas" (the cells
// that hold one); xls adds "dims", each sheet's DIMENSIONS record as the file holds it. "csvraw"
// gives a CSV file's fields as stored, "htmlvalues" a cell's sdval as the number LibreOffice takes.
namespace ExportReaders {

inline const char *Script = R"PY(
import csv, datetime, json, re, sys
from html.parser import HTMLParser

kind, path = sys.argv[1], sys.argv[2]

def norm(v):
    if v is None or v == '':
        return None
    if isinstance(v, bool):
        return v
    if isinstance(v, datetime.datetime):
        return 'D:' + v.strftime('%Y-%m-%d')
    if isinstance(v, (int, float)):
        return float(v)
    return v

def spreadsheet_text(v):
    # what a spreadsheet in a Russian locale makes of a CSV field
    if re.fullmatch(r'-?\d+(,\d+)?', v):
        return float(v.replace(',', '.'))
    m = re.fullmatch(r'(\d\d)\.(\d\d)\.(\d{4})', v)
    if m:
        return 'D:%s-%s-%s' % (m.group(3), m.group(2), m.group(1))
    return norm(v)

out = []
if kind == 'xls':
    import xlrd
    book = xlrd.open_workbook(path, formatting_info=True, logfile=sys.stderr)
    for sh in book.sheets():
        rows = []
        for r in range(sh.nrows):
            row = []
            for c in range(sh.ncols):
                cell = sh.cell(r, c)
                if cell.ctype == xlrd.XL_CELL_DATE:
                    row.append('D:' + xlrd.xldate_as_datetime(cell.value, book.datemode).strftime('%Y-%m-%d'))
                elif cell.ctype == xlrd.XL_CELL_NUMBER:
                    row.append(float(cell.value))
                elif cell.ctype == xlrd.XL_CELL_TEXT:
                    row.append(norm(cell.value))
                else:
                    row.append(None)
            rows.append(row)
        bold = False
        if sh.nrows:
            xf = book.xf_list[sh.cell_xf_index(0, 0)]
            bold = book.font_list[xf.font_index].weight >= 700
        formats = [[book.format_map[book.xf_list[sh.cell_xf_index(r, c)].format_key].format_str
                    if sh.cell(r, c).ctype == xlrd.XL_CELL_NUMBER else None for c in range(sh.ncols)]
                   for r in range(sh.nrows)]
        out.append({'name': sh.name, 'rows': rows, 'bold': bold, 'formats': formats, 'formulas': [],
                    'merged': sorted('%d:%d,%d:%d' % m for m in sh.merged_cells)})
    import struct
    from xlrd import compdoc
    with open(path, 'rb') as f:
        stream = compdoc.CompDoc(f.read(), logfile=sys.stderr).get_named_stream('Workbook')
    pos, sheet, dims = 0, -1, []
    while pos + 4 <= len(stream):
        rtype, size = struct.unpack_from('<HH', stream, pos)
        if rtype == 0x0809 and struct.unpack_from('<H', stream, pos + 6)[0] == 0x0010:
            sheet += 1
        elif rtype == 0x0200 and sheet >= 0:
            r0, r1, c0, c1 = struct.unpack_from('<IIHH', stream, pos + 4)
            dims.append('%d:%d,%d:%d' % (r0, r1, c0, c1))
        pos += 4 + size
    for sh, d in zip(out, dims + [None] * len(out)):
        sh['dims'] = d
elif kind == 'xlsx':
    import openpyxl
    book = openpyxl.load_workbook(path)
    for sh in book.worksheets:
        # texts with their _xHHHH_ escapes undone, as Excel reads them
        rows = [[norm(re.sub(r'_x([0-9A-Fa-f]{4})_', lambda m: chr(int(m.group(1), 16)), c.value)
                      if isinstance(c.value, str) else c.value) for c in row] for row in sh.iter_rows()]
        formats = [[c.number_format if c.data_type == 'n' and c.value is not None else None for c in row]
                   for row in sh.iter_rows()]
        formulas = [c.coordinate for row in sh.iter_rows() for c in row if c.data_type == 'f']
        out.append({'name': sh.title, 'rows': rows, 'bold': bool(sh.cell(1, 1).font.b),
                    'freeze': sh.freeze_panes or '', 'formats': formats, 'formulas': formulas})
elif kind in ('csv', 'txt', 'csvraw'):
    with open(path, encoding='utf-8-sig', newline='') as f:
        reader = csv.reader(f, delimiter='\t' if kind == 'txt' else ';')
        rows = [[spreadsheet_text(v) if kind == 'csv' else norm(v) for v in row] for row in reader]
    out.append({'name': '', 'rows': rows})
elif kind in ('html', 'htmlvalues'):
    class Tables(HTMLParser):
        def __init__(self):
            super().__init__()
            self.rows, self.cell, self.sdval = [], None, None
        def handle_starttag(self, tag, attrs):
            if tag == 'tr':
                self.rows.append([])
            elif tag in ('td', 'th'):
                self.cell, self.sdval = '', dict(attrs).get('sdval')
        def handle_endtag(self, tag):
            if tag in ('td', 'th') and self.cell is not None:
                text = norm(' '.join(self.cell.split()))
                self.rows[-1].append(float(self.sdval) if kind == 'htmlvalues' and self.sdval is not None else text)
                self.cell = None
        def handle_data(self, data):
            if self.cell is not None:
                self.cell += data
    p = Tables()
    with open(path, encoding='utf-8', errors='replace') as f:
        p.feed(f.read())
    out.append({'name': '', 'rows': p.rows})
print(json.dumps(out, ensure_ascii=False))
)PY";

// The reader's sheets; fails the test (returns empty) when it cannot read the file or warns.
inline QJsonArray read(const QString &kind, const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(Script), kind, path});
    if (!p.waitForFinished(300000)) {
        qWarning() << "reader did not finish";
        return {};
    }
    const QByteArray err = p.readAllStandardError();
    if (p.exitCode() != 0 || !err.trimmed().isEmpty()) {
        qWarning() << "reader of" << kind << "failed:" << err.left(2000);
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).array();
}

// Converts files with LibreOffice headless into outDir; one run for all of them.
inline bool convert(const QStringList &files, const QString &target, const QString &outDir,
                    const QString &inFilter = QString())
{
    QTemporaryDir profile;
    QStringList args{QStringLiteral("--headless"), QStringLiteral("--norestore"),
                     QStringLiteral("-env:UserInstallation=file://") + profile.path()};
    if (!inFilter.isEmpty())
        args << QStringLiteral("--infilter=") + inFilter;
    args << QStringLiteral("--convert-to") << target << QStringLiteral("--outdir") << outDir << files;
    QProcess p;
    p.start(QStringLiteral("soffice"), args);
    if (!p.waitForFinished(240000)) {
        p.kill();
        p.waitForFinished();
        qWarning() << "soffice did not finish";
        return false;
    }
    if (p.exitCode() != 0)
        qWarning() << "soffice:" << p.readAllStandardError();
    return p.exitCode() == 0;
}

} // namespace ExportReaders
