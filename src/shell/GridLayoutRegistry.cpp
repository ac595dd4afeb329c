/*
 * Keeps save and restore callbacks per section name and runs them against one layout ini file. add
 * restores a grid at once when the file exists, saveAll writes every entry and restoreAll reads
 * them all back. Entries keep registration order, and a section that is added again moves to the
 * end.
 */
#include "GridLayoutRegistry.h"

#include "data/IniFile.h"

#include <QDir>
#include <QFileInfo>

GridLayoutRegistry::GridLayoutRegistry(const QString &layoutFileName) : m_fileName(layoutFileName) {}

void GridLayoutRegistry::add(const QString &section, Saver save, Restorer restore)
{
    // Removing first keeps at most one entry per section, so the newest callbacks win.
    remove(section);
    m_entries.append({section, std::move(save), std::move(restore)});
    const IniFile file(m_fileName);
    if (!m_fileName.isEmpty() && file.exists() && m_entries.last().restore)
        m_entries.last().restore(file, section);
}

void GridLayoutRegistry::remove(const QString &section)
{
    m_entries.removeIf([&](const Entry &e) { return e.section == section; });
}

QStringList GridLayoutRegistry::sections() const
{
    QStringList out;
    for (const Entry &e : m_entries)
        out.append(e.section);
    return out;
}

bool GridLayoutRegistry::saveAll() const
{
    if (m_fileName.isEmpty() || m_entries.isEmpty())
        return true;
    // mkpath also succeeds when the folder already exists; it returns false only when the folder
    // cannot be created.
    if (!QDir().mkpath(QFileInfo(m_fileName).absolutePath()))
        return false;
    IniFile file(m_fileName);
    for (const Entry &e : m_entries)
        if (e.save)
            e.save(file, e.section);
    return true;
}

void GridLayoutRegistry::restoreAll() const
{
    const IniFile file(m_fileName);
    if (m_fileName.isEmpty() || !file.exists())
        return;
    for (const Entry &e : m_entries)
        if (e.restore)
            e.restore(file, e.section);
}
