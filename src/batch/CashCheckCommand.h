#pragma once

#include "BatchCommand.h"
#include "printing/GridExport.h"

#include <QDate>

// cash-check --day D [--branch CODE] [--out FILE]: the expected end balance of every bank of the
// branches' day against its limit, as text on standard output or saved in an export format.
// Exits 1 while a bank is red at a Stop limit, so a morning job can mail the table.
class CashCheckCommand : public BatchCommand
{
public:
    QString name() const override { return QStringLiteral("cash-check"); }
    QString usage() const override;
    bool parse(const BatchArgs &args, QString *error) override;
    void run(BatchSession &session, BatchProgress &progress) override;
    QString plan(BatchSession &session) override;
    QString summary() const override;
    int exitCode() const override { return m_stopRed.isEmpty() ? 0 : 1; }
    QString exitText() const override;

    static QString noTablesText();

    QDate day;
    QString branch;
    QString outFile; // empty: the text on standard output
    ExportFormat format = ExportFormat::None;

private:
    // The right, the branch and the tables, before anything is loaded.
    void check(BatchSession &session);

    int m_rows = 0;
    QStringList m_stopRed;
};
