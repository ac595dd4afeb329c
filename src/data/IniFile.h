#pragma once

#include <QString>
#include <QStringList>

// A private-profile ini file: "[section]" lines and "key=value" lines. Section and key names are
// matched without regard to case; a value is the raw text after '=', with one pair of surrounding
// double quotes stripped on reading. Writing keeps every other line of the file as it was.
// Files are read and written as UTF-8.
class IniFile
{
public:
    explicit IniFile(const QString &path);

    QString path() const { return m_path; }
    bool exists() const;

    QString readString(const QString &section, const QString &key, const QString &defaultValue) const;
    // The leading (optionally signed) digits of the value, or a "0x" hexadecimal number; the
    // default when there are none.
    int readInteger(const QString &section, const QString &key, int defaultValue) const;
    bool hasKey(const QString &section, const QString &key) const;
    // Line breaks (CR, LF) and NUL are dropped from the section, key and value, so a written entry
    // is always one line. Returns false when the file cannot be written.
    bool writeString(const QString &section, const QString &key, const QString &value);
    bool writeInteger(const QString &section, const QString &key, int value);

    QStringList sectionKeys(const QString &section) const;
    bool eraseSection(const QString &section);

private:
    QStringList load() const;
    bool save(const QStringList &lines) const;
    // Index of the "[section]" line, or -1.
    static int findSection(const QStringList &lines, const QString &section);
    // Index of the key's line inside the section starting at sectionLine, or -1.
    static int findKey(const QStringList &lines, int sectionLine, const QString &key);
    static int sectionEnd(const QStringList &lines, int sectionLine);

    QString m_path;
};
