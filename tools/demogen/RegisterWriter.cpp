/*
 * Turns one unit's RegisterDay and start balances into rows of the daily tables, and also writes
 * each unit's plan and the loader's log records. Rows go through five InsertBuffers held for the
 * writer's whole life and flushed together by flush. Every timestamp comes from one Rng stream
 * (50) in call order, so the order in which days and units are written fixes the output.
 */
#include "RegisterWriter.h"

#include "WorkingDays.h"

using namespace DemoCatalog;

namespace {
QString u(const char *text) { return QString::fromUtf8(text); }
}

RegisterWriter::RegisterWriter(const DemoWorld &world, SqlSink &sink, quint64 seed)
    : m_world(world),
      m_rng(seed, 50),
      m_plantPayments(plantPayments()),
      m_headPayments(headPayments()),
      m_daydata(sink, QStringLiteral("daydata"),
                QStringLiteral("PlantPrefix, PAY_DATA, NPP, KOMU, SUBJECT, PAY_SUM, BANK, Level1, Level2, Level3, "
                               "Level4, Level5, Flags, ApproveTime, LastWriter, PostMoment")),
      m_startmoney(sink, QStringLiteral("startmoney"),
                   QStringLiteral("PlantPrefix, PAY_DATA, BANK_NAME, START_SUM, PostMoment")),
      m_constlog(sink, QStringLiteral("constlog"),
                 QStringLiteral("PlantPrefix, PAY_DATA, ConstName, ViewName, ConstVal, PostMoment")),
      m_plan(sink, QStringLiteral("BudCalendar"),
             QStringLiteral("Level1, Level2, Level3, Level4, Level5, ChkDay, DaySum, PlantPrefix")),
      m_worklog(sink, QStringLiteral("WorkLog"),
                QStringLiteral("RecordTime, MessKind, DataDate, Message, UserName, UserFIO, RedLine, PlantPrefix"))
{
}

void RegisterWriter::flush()
{
    m_daydata.flush();
    m_startmoney.flush();
    m_constlog.flush();
    m_plan.flush();
    m_worklog.flush();
}

void RegisterWriter::writeDay(const QDate &day, int unitIndex, const RegisterDay &registerDay,
                              const QVector<qint64> &startBalances)
{
    const DemoUnit &unit = m_world.units[unitIndex];
    // The day's four moments are drawn in a fixed order even when no line uses them, which keeps
    // the stream aligned: delivery near 09:00, approval near 16:00, forbidding near 15:00, and
    // later the posting near 08:00.
    const QDateTime delivered = DemoWorld::at(day, 9, int(m_rng.range(0, 50)), int(m_rng.range(0, 59)));
    const QDateTime approved = DemoWorld::at(day, 16, int(m_rng.range(0, 45)), int(m_rng.range(0, 59)));
    const QDateTime forbidden = DemoWorld::at(day, 15, int(m_rng.range(0, 59)), int(m_rng.range(0, 59)));
    qint64 income = 0;
    int npp = 0;
    for (const RegisterLine &line : registerDay.lines) {
        // Text over 50 or 160 characters stops the whole run with qFatal.
        if (line.komu.size() > 50 || line.subject.size() > 160)
            qFatal("demogen: register text too long: %s", qPrintable(line.subject));
        SqlValues v;
        v.text(unit.code).date(day).integer(++npp).text(line.komu).text(line.subject).money(line.sum);
        // BANK is the name of the bank of the account the line is paid from.
        v.text(u(m_world.banks[m_world.accounts[line.account].bank].name));
        // A line without an item writes five zero levels.
        const DemoItem *item = line.item.isEmpty() ? nullptr : &m_world.item(line.item);
        for (int level = 0; level < 5; ++level)
            v.integer(item ? item->level[level] : 0);
        v.integer(line.forbidden ? 1 : 0);
        // Approval stamps the allowed lines; a forbidden line carries who forbade it and when.
        if (registerDay.approved && !line.forbidden)
            v.dateTime(approved);
        else
            v.null();
        // LastWriter holds the approver on an approved day, and also on a forbidden line when the
        // day is not approved; otherwise it is NULL.
        if (registerDay.approved || line.forbidden)
            v.text(registerDay.approver);
        else
            v.null();
        // A forbidden line keeps the moment it was forbidden, and every other line keeps the
        // delivery moment.
        v.dateTime(line.forbidden ? forbidden : delivered);
        m_daydata.add(v);
        if (line.income)
            income += line.sum;
    }

    const QDateTime posted = DemoWorld::at(day, 8, int(m_rng.range(10, 55)), int(m_rng.range(0, 59)));
    // There is one row per bank where the unit has accounts, summing their start balances, so two
    // accounts at one bank give a single row. startBalances is indexed like DemoWorld::accounts.
    for (int bank = 0; bank < m_world.banks.size(); ++bank) {
        bool has = false;
        qint64 sum = 0;
        for (int a : unit.accounts) {
            if (m_world.accounts[a].bank == bank) {
                has = true;
                sum += startBalances[a];
            }
        }
        if (has)
            m_startmoney.add(SqlValues().text(unit.code).date(day).text(u(m_world.banks[bank].name)).money(sum).dateTime(posted));
    }
    // The <Income> row carries the total of the day's income lines, and 0 when there are none.
    m_startmoney.add(SqlValues().text(unit.code).date(day).text(u("<Income>")).money(income).dateTime(posted));

    // The new accountant takes over from accountantChange onwards; units with no change date keep
    // their accountant.
    const QString accountant = unit.accountantChange.isValid() && day >= unit.accountantChange
                                   ? unit.newAccountant : unit.accountant;
    m_constlog.add(SqlValues().text(unit.code).date(day).text(u("DirFIO")).text(u("Директор"))
                       .text(unit.director).dateTime(posted));
    m_constlog.add(SqlValues().text(unit.code).date(day).text(u("BuhgFIO")).text(u("Главный бухгалтер"))
                       .text(accountant).dateTime(posted));
}

void RegisterWriter::writePlan(const QDate &day, int unitIndex, qint64 expectedSales)
{
    const DemoUnit &unit = m_world.units[unitIndex];
    const int price = DemoWorld::priceLevel(day);
    auto add = [&](const QString &code, qint64 sum) {
        const DemoItem &item = m_world.item(code);
        // This truncates rather than rounds: 1234567 kopecks plans 1230000. Anything under 100
        // hryvnias becomes 0 and is dropped by the check below.
        sum = sum / 10000 * 10000; // whole hundreds of hryvnias
        if (sum <= 0 || !item.validOn(day))
            return;
        SqlValues v;
        for (int level = 0; level < 5; ++level)
            v.integer(item.level[level]);
        m_plan.add(v.date(day).money(sum).text(unit.code));
    };
    // The expected value of each regular payment; rare ones are left unplanned.
    for (const Payment &p : unit.isHead() ? m_headPayments : m_plantPayments) {
        // Multiplying hryvnias by the size in percent yields kopecks directly. Min 10000 and max
        // 30000 at size 100 and level 1000 give 2000000 kopecks, which is 20000 hryvnias.
        const qint64 mean = qint64(p.minUah + p.maxUah) / 2 * unit.size * price / 1000;
        // A payment with no fixed day is planned every day, but only if its chance is at least 20
        // percent. Dated payments are planned on the days WorkingDays::isDue reports for either of
        // their days.
        const bool due = p.day1 == 0 ? p.percent >= 20
                                     : WorkingDays::isDue(day, p.day1) || WorkingDays::isDue(day, p.day2);
        if (due)
            add(u(p.item), mean * p.percent / 100);
    }
    if (unit.isHead()) {
        add(u("1.7.4"), qint64(140000) * 100 * price / 1000);
    } else {
        // Plants plan their expected sales split 60/40 between items 1.1.1.1.1 and 1.1.1.2.1.
        add(u("1.1.1.1.1"), expectedSales * 6 / 10);
        add(u("1.1.1.2.1"), expectedSales * 4 / 10);
    }
}

void RegisterWriter::writeLoadLog(const QDate &day)
{
    const QDate previous = WorkingDays::previous(day);
    const char *messages[] = {"Приняты банковские выписки за %1", "Приняты реестры платежей филиалов за %1",
                              "Приняты данные о реализации продукции за %1"};
    // The three records fall at 07:30, 07:31 and 07:32, and each one refers to the previous
    // working day.
    int minute = 30;
    for (const char *message : messages) {
        m_worklog.add(SqlValues()
                          .dateTime(DemoWorld::at(day, 7, minute++, int(m_rng.range(0, 59))))
                          .text(u("Прием данных"))
                          .date(previous)
                          .text(u(message).arg(previous.toString(QStringLiteral("dd.MM.yyyy"))))
                          .text(u("loader"))
                          .text(u("Программа приема данных"))
                          .integer(0)
                          .text(QString()));
    }
}
