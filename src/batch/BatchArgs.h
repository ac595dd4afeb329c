#pragma once

#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>

// The command line split into the command, its positional words and its options, in any order.
// An option takes the word after it ("--name value") or its own ("--name=value"); a flag takes
// none; a list option takes every word up to the next option; a name given again adds values.
// Each command checks what it accepts; nothing here knows the commands.
class BatchArgs
{
public:
    // Parses the arguments after the program name. False with a reason when an option has no
    // name or a flag is given a value.
    bool parse(const QStringList &arguments, QString *error, const QStringList &listOptions = {});

    // Options of every command, handled by the tool: flags and options with a value.
    static const QStringList &flags();
    static const QStringList &globalOptions();

    bool help() const { return m_help; }
    QString command() const { return m_command; }
    QStringList positionals() const { return m_positionals; }
    bool has(const QString &option) const { return m_options.contains(option); }
    QStringList values(const QString &option) const { return m_options.value(option); }
    QStringList optionNames() const { return m_options.keys(); }

    // Positional word `index` as a refusal names it: with the option it followed as a second value
    // ("2007" after "--year 2006").
    QString stray(int index) const;

    // The options outside `allowed` and the global ones, as "--name".
    QStringList unknownOptions(const QStringList &allowed) const;

    // One value of `option`: false with a reason when it is missing (and required) or repeated.
    bool single(const QString &option, bool required, QString *value, QString *error) const;
    // A date ("dd.mm.yyyy", "yyyy-mm-dd", "today" or "yesterday"); false with a reason when missing
    // or not a real day.
    bool date(const QString &option, bool required, QDate *day, QString *error) const;
    // A whole number within [low, high].
    bool number(const QString &option, int low, int high, int *value, QString *error) const;

    static QDate parseDate(const QString &text);

private:
    bool m_help = false;
    QString m_command;
    QStringList m_positionals;
    QMap<int, QString> m_after; // positional index -> the option whose value came right before
    QMap<QString, QStringList> m_options;
};
