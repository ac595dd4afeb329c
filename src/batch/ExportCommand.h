#pragma once

#include "BatchCommand.h"
#include "BatchViews.h"

// export VIEW [--day D | --from D --to D] [--branch CODE] --out FILE: one of the program's grid
// views saved through the program's exporters, the format by the file's extension.
class ExportCommand : public BatchCommand
{
public:
    QString name() const override { return QStringLiteral("export"); }
    QString usage() const override;
    bool parse(const BatchArgs &args, QString *error) override;
    void run(BatchSession &session, BatchProgress &progress) override;

    const BatchViews::Info *view = nullptr;
    BatchViews::Params params;
    QString outFile;
};
