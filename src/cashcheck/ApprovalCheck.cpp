/*
 * Builds the question shown before a request is approved and asks it through MessageService.
 * questionText joins up to three sections: banks whose projected end balance is not green, budget
 * items over the month plan, and changes since the last approval. ask shows nothing when all three
 * are empty. When an asked bank is red at the Stop level, approval needs the override right and a
 * reason of minimum length. overrideLines then describes those banks together with that reason.
 */
#include "ApprovalCheck.h"

#include "data/FormatFloat.h"
#include "shell/MessageService.h"
#include "shell/Session.h"

namespace {

QString money(double v)
{
    // The result is trimmed, so leading or trailing spaces from the format stay out of the
    // sentences.
    return FormatFloat(QStringLiteral("### ### ##0.00"), v).trimmed();
}

QString bankName(const BankProjection &b)
{
    return b.bank.isEmpty() ? QStringLiteral("(банк не указан)") : b.bank;
}

// Banks the approval asks about: not green, and not at a level that ignores them.
QList<const BankProjection *> asked(const CashProjection &projection)
{
    // The pointers point into projection.banks and stay valid only as long as that projection
    // does.
    QList<const BankProjection *> out;
    for (const BankProjection &b : projection.banks)
        if (b.status() != CashStatus::Green && b.limit.level != LimitLevel::Ignore)
            out.append(&b);
    return out;
}

} // namespace

QString ApprovalCheck::caption()
{
    return QStringLiteral("Проверка остатков");
}

QString ApprovalCheck::overrideCaption()
{
    return QStringLiteral("Отмена лимита остатка");
}

QString ApprovalCheck::bankLine(const BankProjection &b)
{
    QString line = bankName(b) + QStringLiteral(": на начало ") + money(b.start) + QStringLiteral(", поступления ")
                   + money(b.income) + QStringLiteral(", платежи ") + money(b.allowed) + QStringLiteral(", на конец ")
                   + money(b.end()) + QStringLiteral(" (без поступлений ") + money(b.firmEnd())
                   + QStringLiteral("), минимум ") + money(b.limit.minBalance);
    if (b.limit.warnMargin != 0)
        line += QStringLiteral(" + запас ") + money(b.limit.warnMargin);
    line += QStringLiteral(", ") + CashLimits::levelCode(b.limit.level);
    // A red bank states how much is missing. Any other asked status, which cannot be green, reads
    // as close to the minimum.
    if (b.status() == CashStatus::Red)
        line += QStringLiteral(" — не хватает ") + money(b.shortfall());
    else
        line += QStringLiteral(" — близко к минимуму");
    if (!b.note().isEmpty())
        line += QStringLiteral(" (") + b.note() + QLatin1Char(')');
    return line;
}

QString ApprovalCheck::budgetLine(const BudgetExcess &e)
{
    QString item = e.code;
    if (!e.name.isEmpty())
        item += QLatin1Char(' ') + e.name;
    return QStringLiteral("статья ") + item + QStringLiteral(": план месяца ") + money(e.plan)
           + QStringLiteral(", использовано ") + money(e.used) + QStringLiteral(", сегодня ") + money(e.today)
           + QStringLiteral(", превышение ") + money(e.excess());
}

QString ApprovalCheck::questionText(const CashProjection &projection, const QList<BudgetExcess> &budget,
                                    const QStringList &changes)
{
    QStringList parts;
    const auto banks = asked(projection);
    if (!banks.isEmpty()) {
        QStringList lines{QStringLiteral("Остатки на конец дня:")};
        for (const BankProjection *b : banks)
            lines << QStringLiteral("  ") + bankLine(*b);
        parts << lines.join(QLatin1Char('\n'));
    }
    if (!budget.isEmpty()) {
        QStringList lines{QStringLiteral("Превышение бюджета месяца:")};
        for (const BudgetExcess &e : budget)
            lines << QStringLiteral("  ") + budgetLine(e);
        parts << lines.join(QLatin1Char('\n'));
    }
    if (!changes.isEmpty()) {
        QStringList lines{QStringLiteral("Изменено после прошлого утверждения:")};
        for (const QString &c : changes)
            lines << QStringLiteral("  ") + c;
        parts << lines.join(QLatin1Char('\n'));
    }
    // Sections are separated by a blank line. With all three inputs empty the result is empty, and
    // ask takes that as nothing to ask.
    return parts.join(QStringLiteral("\n\n"));
}

bool ApprovalCheck::needsOverride(const CashProjection &projection)
{
    // Only asked banks count, so a Stop-level bank that is green never demands an override.
    for (const BankProjection *b : asked(projection))
        if (b->status() == CashStatus::Red && b->limit.level == LimitLevel::Stop)
            return true;
    return false;
}

ApprovalCheck::Decision ApprovalCheck::ask(const CashProjection &projection, const QList<BudgetExcess> &budget,
                                           const QStringList &changes, const Rights &rights)
{
    const QString text = questionText(projection, budget, changes);
    // When there is nothing to ask, a default Decision comes back without any dialog. It is the
    // same value a confirmed question returns below.
    if (text.isEmpty())
        return {};
    if (needsOverride(projection)) {
        // Without the override right, the user only sees the reasons and the request is refused,
        // with no way to go ahead.
        if (!rights.OverrideRight) {
            Messages().error(QStringLiteral("Утверждение невозможно: остаток банка ниже минимума, который нельзя "
                                            "нарушать (Stop).\n\n")
                                 + text
                                 + QStringLiteral("\n\nУтвердить заявку может пользователь с правом отмены лимита."),
                             caption());
            return {Outcome::Refused, {}};
        }
        QString reason;
        // This loops until the user enters a long enough reason or cancels, and the reason entered
        // is passed back into the next askText call. Example: "  ok  " trims to "ok", two
        // characters, and is rejected if that is below minimumReasonLength.
        for (;;) {
            if (!Messages().askText(overrideCaption(),
                                    text + QStringLiteral("\n\nОстаток ниже минимума, который нельзя нарушать (Stop). "
                                                          "Чтобы утвердить заявку, укажите причину отмены лимита:"),
                                    reason))
                return {Outcome::Declined, {}};
            reason = reason.trimmed();
            if (reason.size() >= minimumReasonLength())
                return {Outcome::Proceed, reason};
            Messages().error(shortReasonMessage(), caption());
        }
    }
    // No is passed as the default button of the question.
    if (!Messages().question(text + QStringLiteral("\n\nУтвердить заявку?"), caption(), MessageService::Button::No))
        return {Outcome::Declined, {}};
    return {};
}

QStringList ApprovalCheck::overrideLines(const CashProjection &projection, const QString &reason)
{
    QStringList lines;
    // This uses the same red-and-Stop filter as needsOverride, so it describes exactly the banks
    // the reason was asked for.
    for (const BankProjection *b : asked(projection))
        if (b->status() == CashStatus::Red && b->limit.level == LimitLevel::Stop)
            lines << QStringLiteral("Отмена лимита: ") + bankName(*b) + QStringLiteral(", остаток на конец ")
                         + money(b->end()) + QStringLiteral(", минимум ") + money(b->limit.minBalance)
                         + QStringLiteral(". Причина: ") + reason;
    return lines;
}
