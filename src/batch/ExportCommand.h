#pragma once

#include "BatchCommand.h"
#include "BatchViews.h"
#include "printing/GridExport.h"

// export VIEW [--day D | --from D --to D] [--branch CODE] --out FILE: one of the program's grid
// views saved through the program's exporters, the format by the file's extension; "--out -" with
// --format txt, csv or htm writes to standard output.
class ExportCommand : public BatchCommand
{
public:
    QString name() const override { return QStringLiteral("export"); }
    QString usage() const override;
    bool parse(const BatchArgs &args, QString *error) override;
    void run(BatchSession &session, BatchProgress &progress) override;
    QString plan(BatchSession &session) override;
    QString summary() const override;

    const BatchViews::Info *view = nullptr;
    BatchViews::Params params;
    QString outFile; // "-": standard output
    ExportFormat format = ExportFormat::None;

    bool toStandardOutput() const { return outFile == QLatin1String("-"); }

private:
    // The right and the branch, before anything is loaded.
    void check(BatchSession &session);

    int m_rows = 0;
};
