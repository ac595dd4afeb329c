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
// a cell being a number, "D:yyyy-mm-dd" for a date, a text, or null when empty.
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
        out.append({'name': sh.name, 'rows': rows, 'bold': bold,
                    'merged': sorted('%d:%d,%d:%d' % m for m in sh.merged_cells)})
elif kind == 'xlsx':
    import openpyxl
    book = openpyxl.load_workbook(path)
    for sh in book.worksheets:
        rows = [[norm(c.value) for c in row] for row in sh.iter_rows()]
        out.append({'name': sh.title, 'rows': rows, 'bold': bool(sh.cell(1, 1).font.b),
                    'freeze': sh.freeze_panes or ''})
elif kind in ('csv', 'txt'):
    with open(path, encoding='utf-8-sig', newline='') as f:
        reader = csv.reader(f, delimiter=';' if kind == 'csv' else '\t')
        rows = [[spreadsheet_text(v) if kind == 'csv' else norm(v) for v in row] for row in reader]
    out.append({'name': '', 'rows': rows})
elif kind == 'html':
    class Tables(HTMLParser):
        def __init__(self):
            super().__init__()
            self.rows, self.cell = [], None
        def handle_starttag(self, tag, attrs):
            if tag == 'tr':
                self.rows.append([])
            elif tag in ('td', 'th'):
                self.cell = ''
        def handle_endtag(self, tag):
            if tag in ('td', 'th') and self.cell is not None:
                self.rows[-1].append(norm(' '.join(self.cell.split())))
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
