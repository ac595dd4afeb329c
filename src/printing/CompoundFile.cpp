/*
 * Lays out a one-stream compound file in one pass: the sector counts are settled first, then the
 * header, the directory, the FAT and the DIFAT are built in memory. The stream parts are written
 * between the header and the padding without being joined. Sector numbers count from the sector
 * after the header: the stream's sectors, one directory sector, the FAT sectors, then the DIFAT
 * sectors.
 */
#include "CompoundFile.h"

#include <QIODevice>
#include <QtEndian>
#include <algorithm>

namespace CompoundFile {

namespace {
constexpr int Sector = 512;
constexpr quint32 FreeSect = 0xFFFFFFFF;
constexpr quint32 EndOfChain = 0xFFFFFFFE;
constexpr quint32 FatSect = 0xFFFFFFFD;
constexpr quint32 DifSect = 0xFFFFFFFC;
constexpr quint32 NoStream = 0xFFFFFFFF;
constexpr int HeaderDifat = 109;
constexpr int PerFat = Sector / 4;       // 128 entries
constexpr int PerDifat = Sector / 4 - 1; // 127 entries and the next DIFAT sector

void put16(QByteArray &b, int at, quint16 v) { qToLittleEndian(v, b.data() + at); }
void put32(QByteArray &b, int at, quint32 v) { qToLittleEndian(v, b.data() + at); }

// The name is stored as UTF-16, cut at 31 characters, and its length counts the terminating zero
// in bytes, so "Root Entry" gives (10 + 1) * 2 = 22.
QByteArray entry(const QString &name, quint8 type, quint32 child, quint32 start, quint32 size)
{
    QByteArray e(128, '\0');
    for (int i = 0; i < name.size() && i < 31; ++i)
        put16(e, i * 2, name.at(i).unicode());
    put16(e, 64, quint16((std::min<int>(name.size(), 31) + 1) * 2));
    e[66] = char(type);
    e[67] = 1; // black
    put32(e, 68, NoStream);
    put32(e, 72, NoStream);
    put32(e, 76, child);
    put32(e, 116, start);
    put32(e, 120, size);
    return e;
}

QByteArray unusedEntry()
{
    QByteArray e(128, '\0');
    put32(e, 68, NoStream);
    put32(e, 72, NoStream);
    put32(e, 76, NoStream);
    return e;
}
} // namespace

bool write(QIODevice &out, const QString &streamName, const QList<QByteArray> &streamParts)
{
    qint64 written = 0;
    for (const QByteArray &part : streamParts)
        written += part.size();
    // The padded size, at least 4096, is what the directory records. For 1000 bytes written: 8
    // data sectors and 3096 bytes of padding.
    const qint64 streamSize = std::max<qint64>(written, 4096);
    const quint32 size = quint32(streamSize);
    const qint64 dataSectors = (streamSize + Sector - 1) / Sector;
    const QByteArray padding(int(dataSectors * Sector - written), '\0');

    // Sectors: the stream, the directory, the FAT, the DIFAT; the FAT covers itself and the DIFAT.
    qint64 fat = 0, difat = 0;
    // FAT and DIFAT sectors need FAT entries too, so the counts repeat until they settle. For 8
    // data sectors: 9 sectors need 1 FAT sector, 10 still need 1, so fat is 1 and difat 0.
    for (;;) {
        const qint64 total = dataSectors + 1 + fat + difat;
        const qint64 needFat = (total + PerFat - 1) / PerFat;
        const qint64 needDifat = needFat > HeaderDifat ? (needFat - HeaderDifat + PerDifat - 1) / PerDifat : 0;
        if (needFat == fat && needDifat == difat)
            break;
        fat = needFat;
        difat = needDifat;
    }
    const quint32 dirSector = quint32(dataSectors);
    const quint32 firstFat = dirSector + 1;
    const quint32 firstDifat = firstFat + quint32(fat);

    QByteArray header(Sector, '\0');
    const char signature[] = {'\xD0', '\xCF', '\x11', '\xE0', '\xA1', '\xB1', '\x1A', '\xE1'};
    memcpy(header.data(), signature, 8);
    put16(header, 24, 0x003E);
    put16(header, 26, 0x0003);
    put16(header, 28, 0xFFFE);
    put16(header, 30, 9);
    put16(header, 32, 6);
    put32(header, 44, quint32(fat));
    put32(header, 48, dirSector);
    put32(header, 56, 4096);
    put32(header, 60, EndOfChain);
    put32(header, 68, difat ? firstDifat : EndOfChain);
    put32(header, 72, quint32(difat));
    for (int i = 0; i < HeaderDifat; ++i)
        put32(header, 76 + i * 4, i < fat ? firstFat + i : FreeSect);

    // Four 128-byte entries fill the one directory sector; the root's child is entry 1, the
    // stream, which starts at sector 0.
    QByteArray directory = entry(QStringLiteral("Root Entry"), 5, 1, EndOfChain, 0)
                           + entry(streamName, 2, NoStream, 0, size) + unusedEntry() + unusedEntry();

    // Every entry not set below stays FreeSect.
    QByteArray fatBytes(int(fat * Sector), '\xFF');
    for (qint64 s = 0; s < dataSectors; ++s)
        put32(fatBytes, int(s * 4), s + 1 < dataSectors ? quint32(s + 1) : EndOfChain);
    put32(fatBytes, int(dirSector * 4), EndOfChain);
    for (qint64 i = 0; i < fat; ++i)
        put32(fatBytes, int((firstFat + i) * 4), FatSect);
    for (qint64 i = 0; i < difat; ++i)
        put32(fatBytes, int((firstDifat + i) * 4), DifSect);

    QByteArray difatBytes(int(difat * Sector), '\xFF');
    // FAT sectors past the 109 listed in the header go into DIFAT sectors, 127 to a sector; the
    // last slot of each links the next DIFAT sector or ends the chain.
    for (qint64 i = HeaderDifat; i < fat; ++i) {
        const qint64 k = i - HeaderDifat;
        put32(difatBytes, int((k / PerDifat) * Sector + (k % PerDifat) * 4), firstFat + quint32(i));
    }
    for (qint64 d = 0; d < difat; ++d)
        put32(difatBytes, int(d * Sector + PerDifat * 4), d + 1 < difat ? firstDifat + quint32(d + 1) : EndOfChain);

    QList<const QByteArray *> parts{&header};
    for (const QByteArray &part : streamParts)
        parts.append(&part);
    parts << &padding << &directory << &fatBytes << &difatBytes;
    // A short write returns false at once; what was already written stays on the device.
    for (const QByteArray *part : parts)
        if (out.write(*part) != part->size())
            return false;
    return true;
}

} // namespace CompoundFile
