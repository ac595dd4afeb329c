/*
 * Writes the whole demo database as SQL statements. The world is built from the seed, reference
 * tables and cash limits are written and committed, then each weekday from firstDay to lastDay is
 * simulated, with finish and a last commit closing the output. generate runs the same path into an
 * in-memory buffer.
 */
#include "DemoGenerator.h"

#include "DaySimulation.h"
#include "DemoCashLimits.h"
#include "DemoReference.h"
#include "DemoWorld.h"
#include "SqlSink.h"

#include <QBuffer>

DemoGenerator::DemoGenerator() : m_options() {}

DemoGenerator::DemoGenerator(const Options &options) : m_options(options) {}

QDate DemoGenerator::firstDay() const
{
    return m_options.large ? QDate(2004, 1, 1) : QDate(2006, 1, 2);
}

QDate DemoGenerator::lastDay() const
{
    return m_options.large ? QDate(2006, 12, 31) : QDate(2006, 6, 30);
}

void DemoGenerator::write(QIODevice *out) const
{
    DemoWorld world(m_options.seed, m_options.large);
    if (world.units[world.head].okpo != QString::number(MainOkpo))
        qFatal("demogen: the head company's code differs from MainOKPO");
    SqlSink sink(out);
    sink.statement(QStringLiteral("SET NAMES utf8mb4"));
    sink.statement(QStringLiteral("SET autocommit=0"));
    writeReferenceTables(world, sink);
    // Limits become valid the day before the first simulated day, so they cover every day.
    writeCashLimits(world, sink, firstDay().addDays(-1));
    sink.commit();

    DaySimulation days(world, sink, m_options.seed);
    // dayOfWeek 1–5 are Monday–Friday, so weekends are skipped.
    for (QDate day = firstDay(); day <= lastDay(); day = day.addDays(1))
        if (day.dayOfWeek() <= 5)
            days.run(day);
    // finish runs after the last day, before the final commit.
    days.finish();
    sink.commit();
}

QByteArray DemoGenerator::generate() const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    write(&buffer);
    return bytes;
}
