#pragma once

#include "BatchCommand.h"

#include <QDate>
#include <QStringList>

// mail-report --to ADDRESS... --day D: the morning pack (start balance pivot, day movement and the
// approved share per branch) as one PDF and one .xls, attached to one mail in Russian, sent through
// the report's mail server (ReportMailServer: by default the SMTP server on the database host).
class MailReportCommand : public BatchCommand
{
public:
    QString name() const override { return QStringLiteral("mail-report"); }
    QString usage() const override;
    QStringList listOptions() const override { return {QStringLiteral("to")}; }
    bool parse(const BatchArgs &args, QString *error) override;
    void run(BatchSession &session, BatchProgress &progress) override;
    QString plan(BatchSession &session) override;

    QStringList addresses;
    QDate day;

    static QString subject(const QDate &day);
    static QString body(const QDate &day, const QStringList &captions);
    static QString baseName(const QDate &day); // of both files, without extension
};
