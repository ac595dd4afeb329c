#pragma once

#include "BatchCommand.h"
#include "printing/GridExport.h"

#include <QDate>

// match --from D --to D [--branch CODE] [--out FILE | --out - --format F]: the automatic
// statement matching of the days; writes the bank lines no approved payment explains and the
// overdue payments, and ends with exit 1 while such a line remains (for a morning job).
class MatchCommand : public BatchCommand
{
public:
    QString name() const override { return QStringLiteral("match"); }
    QString usage() const override;
    bool parse(const BatchArgs &args, QString *error) override;
    void run(BatchSession &session, BatchProgress &progress) override;
    QString plan(BatchSession &session) override;
    QString summary() const override;

    QDate from;
    QDate to;
    QString branch;
    QString outFile; // empty: no file; "-": standard output
    ExportFormat format = ExportFormat::None;

private:
    QString check(BatchSession &session); // the branch code, after the tables and the right

    int m_written = 0;
    int m_lines = 0;
    int m_overdue = 0;
};
