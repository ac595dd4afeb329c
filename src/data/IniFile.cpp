/*
 * Reads and rewrites an ini file as a list of lines: each public call loads the whole file again,
 * finds the section header and the key line with the static finders, and for a change edits that
 * list and saves it whole. Nothing is cached between calls, so each read sees the file as it is on
 * disk at that moment.
 */
#include "IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

IniFile::IniFile(const QString &path) : m_path(path) {}

bool IniFile::exists() const
{
    return QFileInfo::exists(m_path);
}

QStringList IniFile::load() const
{
    QFile file(m_path);
    // A file that is missing or cannot be opened reads as no lines, so every reader then returns
    // its default.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    // The final line break that save writes leaves one empty element after the split; dropping it
    // keeps the line count the same across a load and a save.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool IniFile::save(const QStringList &lines) const
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the previous file in place.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QString text = lines.join(QLatin1String("\r\n"));
    text += QLatin1String("\r\n");
    file.write(text.toUtf8());
    return file.commit();
}

int IniFile::findSection(const QStringList &lines, const QString &section)
{
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        // The name between the brackets is trimmed, so "[ Main ]" matches "main"; the first
        // matching header wins and a later duplicate is never reached.
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))
            && line.mid(1, line.size() - 2).trimmed().compare(section, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int IniFile::sectionEnd(const QStringList &lines, int sectionLine)
{
    int i = sectionLine + 1;
    while (i < lines.size() && !lines[i].trimmed().startsWith(QLatin1Char('[')))
        ++i;
    return i;
}

int IniFile::findKey(const QStringList &lines, int sectionLine, const QString &key)
{
    const int end = sectionEnd(lines, sectionLine);
    for (int i = sectionLine + 1; i < end; ++i) {
        const QString &line = lines[i];
        const int eq = line.indexOf(QLatin1Char('='));
        // A line starting with ';' is a comment even when it holds '='; the key is the trimmed
        // text before the first '=', so "Port = 3307" matches "port".
        if (eq < 0 || line.trimmed().startsWith(QLatin1Char(';')))
            continue;
        if (line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool IniFile::hasKey(const QString &section, const QString &key) const
{
    const QStringList lines = load();
    const int s = findSection(lines, section);
    return s >= 0 && findKey(lines, s, key) >= 0;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const QStringList lines = load();
    const int s = findSection(lines, section);
    if (s < 0)
        return defaultValue;
    const int k = findKey(lines, s, key);
    if (k < 0)
        return defaultValue;
    const QString &line = lines[k];
    QString value = line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
    // One pair of matching double or single quotes is removed, so a value written as "a b" in
    // quotes reads as a b; a lone quote at one end is kept.
    if (value.size() >= 2
        && ((value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
            || (value.startsWith(QLatin1Char('\'')) && value.endsWith(QLatin1Char('\'')))))
        value = value.mid(1, value.size() - 2);
    return value;
}

int IniFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    const QString text = readString(section, key, QString()).trimmed();
    // The hexadecimal branch takes everything after "0x", so "0x1F" gives 31, and any character
    // there that is not a hex digit gives the default.
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        bool ok = false;
        const int value = text.mid(2).toInt(&ok, 16);
        return ok ? value : defaultValue;
    }
    // As the platform reads a number: an optional sign and the leading digits; what follows them
    // ("5.0", "20 ; wide") does not count.
    int digitsEnd = text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+')) ? 1 : 0;
    const int digitsStart = digitsEnd;
    // Only ASCII digits count, so digits of other scripts end the number; "-12abc" gives -12, and
    // a value beyond the int range fails toInt and gives the default.
    while (digitsEnd < text.size() && text[digitsEnd].isDigit() && text[digitsEnd].unicode() < 128)
        ++digitsEnd;
    if (digitsEnd == digitsStart)
        return defaultValue;
    bool ok = false;
    const int value = text.left(digitsEnd).toInt(&ok);
    return ok ? value : defaultValue;
}

namespace {
// A line break in a written key or value would start a line of its own (a section, another key)
// that the next reading takes at its word.
QString oneLine(const QString &text)
{
    QString out = text;
    out.remove(QLatin1Char('\r')).remove(QLatin1Char('\n')).remove(QChar(0));
    return out;
}
} // namespace

bool IniFile::writeString(const QString &rawSection, const QString &rawKey, const QString &value)
{
    const QString section = oneLine(rawSection);
    const QString key = oneLine(rawKey);
    QStringList lines = load();
    const QString entry = key + QLatin1Char('=') + oneLine(value);
    int s = findSection(lines, section);
    if (s < 0) {
        lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
        lines.append(entry);
        return save(lines);
    }
    const int k = findKey(lines, s, key);
    if (k >= 0) {
        lines[k] = entry;
    } else {
        int end = sectionEnd(lines, s);
        // A new key goes after the section's last non-blank line, so blank lines separating it
        // from the next section stay below it; for "[A]", "x=1", "", "[B]" the entry lands at
        // index 2.
        while (end > s + 1 && lines[end - 1].trimmed().isEmpty())
            --end;
        lines.insert(end, entry);
    }
    return save(lines);
}

bool IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    return writeString(section, key, QString::number(value));
}

QStringList IniFile::sectionKeys(const QString &section) const
{
    const QStringList lines = load();
    const int s = findSection(lines, section);
    QStringList keys;
    if (s < 0)
        return keys;
    const int end = sectionEnd(lines, s);
    for (int i = s + 1; i < end; ++i) {
        const int eq = lines[i].indexOf(QLatin1Char('='));
        if (eq > 0)
            keys.append(lines[i].left(eq).trimmed());
    }
    return keys;
}

bool IniFile::eraseSection(const QString &section)
{
    QStringList lines = load();
    const int s = findSection(lines, section);
    // A section that is not there counts as erased, and the file is not rewritten.
    if (s < 0)
        return true;
    lines.erase(lines.begin() + s, lines.begin() + sectionEnd(lines, s));
    return save(lines);
}
