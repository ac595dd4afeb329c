/*
 * Parses batch command lines into a command word, positional words and named options, then checks
 * option values. parse resets all state and walks the words once: "--name=value" stores the value
 * directly, a bare "--name" takes the next word (or, for names in listOptions, every word up to
 * the next option), and flags take no value. single, date, number, unknownOptions and stray only
 * read what parse stored.
 */
#include "BatchArgs.h"

const QStringList &BatchArgs::flags()
{
    static const QStringList list{QStringLiteral("version"), QStringLiteral("dry-run"), QStringLiteral("verbose")};
    return list;
}

const QStringList &BatchArgs::globalOptions()
{
    // config takes a value, unlike the flags; unknownOptions accepts all of these with any
    // command.
    static const QStringList list = flags() + QStringList{QStringLiteral("config")};
    return list;
}

bool BatchArgs::parse(const QStringList &arguments, QString *error, const QStringList &listOptions)
{
    m_help = false;
    m_command.clear();
    m_positionals.clear();
    m_after.clear();
    m_options.clear();
    QString current; // the option taking the following word(s)
    QString valued;  // the option whose value was the word before
    for (const QString &arg : arguments) {
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            m_help = true;
            // Clearing current keeps the word after --help from being taken as a value.
            current.clear();
            continue;
        }
        if (arg.startsWith(QLatin1String("--"))) {
            QString name = arg.mid(2);
            // For "--config=a.ini" the name becomes "config" and eq is 6.
            const int eq = name.indexOf(QLatin1Char('='));
            if (eq >= 0)
                name = name.left(eq);
            if (name.isEmpty()) {
                *error = QStringLiteral("Ошибка в аргументах: \"%1\".").arg(arg);
                return false;
            }
            // Indexing creates the entry, so an option with no value is still recorded with an
            // empty list, which single reports as a missing value.
            QStringList &list = m_options[name];
            current.clear();
            valued.clear();
            if (flags().contains(name)) {
                if (eq >= 0) {
                    *error = QStringLiteral("Параметр --%1 не принимает значения.").arg(name);
                    return false;
                }
            } else if (eq >= 0) {
                // Skips "--", the name and "=": for "--config=a.ini" mid(9) gives "a.ini".
                list.append(arg.mid(2 + eq + 1));
            } else {
                current = name;
            }
            continue;
        }
        if (!current.isEmpty()) {
            m_options[current].append(arg);
            // Remembers which option just took a value, so a free word right after it can be
            // tagged for stray.
            valued = current;
            // A list option keeps taking words until the next "--" word; any other option takes
            // exactly one.
            if (!listOptions.contains(current))
                current.clear();
            continue;
        }
        if (m_command.isEmpty()) {
            m_command = arg;
        } else {
            // For "run --out a b", "b" is positional 0 and gets tagged with "out", so stray(0)
            // adds the hint about a second value of --out.
            if (!valued.isEmpty())
                m_after.insert(int(m_positionals.size()), valued);
            m_positionals.append(arg);
        }
        valued.clear();
    }
    return true;
}

QString BatchArgs::stray(int index) const
{
    const QString word = m_positionals.value(index);
    const auto after = m_after.constFind(index);
    // An index past the end gives an empty word through value().
    return after == m_after.cend() ? word : QStringLiteral("%1 (второе значение --%2?)").arg(word, after.value());
}

QStringList BatchArgs::unknownOptions(const QStringList &allowed) const
{
    QStringList out;
    for (auto it = m_options.cbegin(); it != m_options.cend(); ++it)
        if (!allowed.contains(it.key()) && !globalOptions().contains(it.key()))
            out.append(QStringLiteral("--") + it.key());
    return out;
}

bool BatchArgs::single(const QString &option, bool required, QString *value, QString *error) const
{
    const QStringList list = values(option);
    // An absent option is an error only when required; otherwise the call succeeds and leaves
    // value untouched.
    if (!has(option)) {
        if (required)
            *error = QStringLiteral("Не указан параметр --%1.").arg(option);
        return !required;
    }
    // An empty list means the option had no value word; more than one means it was repeated.
    if (list.size() != 1) {
        *error = list.isEmpty() ? QStringLiteral("Не указано значение параметра --%1.").arg(option)
                                : QStringLiteral("Параметр --%1 указан больше одного раза.").arg(option);
        return false;
    }
    *value = list.first();
    return true;
}

QDate BatchArgs::parseDate(const QString &text)
{
    // Words a crontab line can hold without escaping "%" for date(1).
    if (text.trimmed() == QLatin1String("today"))
        return QDate::currentDate();
    if (text.trimmed() == QLatin1String("yesterday"))
        return QDate::currentDate().addDays(-1);
    // The formats are tried in order on the trimmed text: dd.MM.yyyy needs two-digit day and
    // month, so single-digit forms fall through to d.M.yyyy.
    for (const char *format : {"dd.MM.yyyy", "d.M.yyyy", "yyyy-MM-dd"}) {
        const QDate d = QDate::fromString(text.trimmed(), QLatin1String(format));
        if (d.isValid())
            return d;
    }
    // An invalid date tells date() that no format matched.
    return QDate();
}

bool BatchArgs::date(const QString &option, bool required, QDate *day, QString *error) const
{
    QString text;
    if (!single(option, required, &text, error))
        return false;
    // An optional option that is absent succeeds and leaves day unchanged.
    if (!has(option))
        return true;
    const QDate d = parseDate(text);
    if (!d.isValid()) {
        *error = QStringLiteral("Неверная дата в параметре --%1: \"%2\" (нужно ДД.ММ.ГГГГ, ГГГГ-ММ-ДД, today или yesterday).").arg(option, text);
        return false;
    }
    *day = d;
    return true;
}

bool BatchArgs::number(const QString &option, int low, int high, int *value, QString *error) const
{
    QString text;
    // A number is always required, so an absent option fails here.
    if (!single(option, true, &text, error))
        return false;
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    // The bounds are inclusive; text that is not an integer or lies outside low to high gets a
    // message naming the range.
    if (!ok || n < low || n > high) {
        *error = QStringLiteral("Неверное значение параметра --%1: \"%2\" (нужно от %3 до %4).")
                     .arg(option, text)
                     .arg(low)
                     .arg(high);
        return false;
    }
    *value = n;
    return true;
}
