#pragma once

#include "BatchCommand.h"

#include <QDate>

// dynamics --from D --to D [--branch CODE]: the balance dynamics computation into the login's
// rows of calctemp, for all branches or one.
class DynamicsCommand : public BatchCommand
{
public:
    QString name() const override { return QStringLiteral("dynamics"); }
    QString usage() const override;
    bool parse(const BatchArgs &args, QString *error) override;
    void run(BatchSession &session, BatchProgress &progress) override;
    QString plan(BatchSession &session) override;

    QDate from;
    QDate to;
    QString branch;
};
