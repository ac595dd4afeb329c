#pragma once

#include "BatchCommand.h"

#include <QDate>

// sales --from D --to D: the sales report computation of the interval for the login (the work
// table sales_report), as the tab's interval choice runs it.
class SalesCommand : public BatchCommand
{
public:
    QString name() const override { return QStringLiteral("sales"); }
    QString usage() const override;
    bool parse(const BatchArgs &args, QString *error) override;
    void run(BatchSession &session, BatchProgress &progress) override;
    QString plan(BatchSession &session) override;

    QDate from;
    QDate to;
};
