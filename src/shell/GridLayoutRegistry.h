#pragma once

#include <QString>
#include <QVector>
#include <functional>

class IniFile;

// The grids whose layouts live in the layout file, each in the section named after it. A tab
// registers its grids as it creates them; a grid restores its layout at once when the file exists,
// and all registered grids save theirs when the main window closes.
class GridLayoutRegistry
{
public:
    using Saver = std::function<void(IniFile &file, const QString &section)>;
    using Restorer = std::function<void(const IniFile &file, const QString &section)>;

    explicit GridLayoutRegistry(const QString &layoutFileName = QString());

    QString fileName() const { return m_fileName; }
    void setFileName(const QString &fileName) { m_fileName = fileName; }

    // Registers a grid (replacing an earlier one of the same section) and restores its layout
    // when the file exists.
    void add(const QString &section, Saver save, Restorer restore);
    void remove(const QString &section);
    QStringList sections() const;

    // Saves every registered grid; creates the file's folder when needed. Existing sections are
    // not deleted first. Returns false when the folder cannot be made.
    bool saveAll() const;
    // Restores every registered grid when the file exists.
    void restoreAll() const;

private:
    struct Entry {
        QString section;
        Saver save;
        Restorer restore;
    };
    QString m_fileName;
    QVector<Entry> m_entries;
};
