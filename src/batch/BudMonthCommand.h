#pragma once

#include "BatchCommand.h"

// budmonth --year Y --month M [--branch CODE]: the payment calendar computation of a month for the
// whole company (no branch) or one branch ("AP" is the head office), as the tab's "Пересчитать".
class BudMonthCommand : public BatchCommand
{
public:
    QString name() const override { return QStringLiteral("budmonth"); }
    QString usage() const override;
    bool parse(const BatchArgs &args, QString *error) override;
    void run(BatchSession &session, BatchProgress &progress) override;
    QString plan(BatchSession &session) override;

    int year = 0;
    int month = 0;
    QString branch;
};
