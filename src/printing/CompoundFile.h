#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

// A compound document (OLE2 structured storage, version 3, 512-byte sectors) holding one
// stream, as the old Office formats need: header, the stream's sectors, the directory, the FAT
// and, past 109 FAT sectors, the DIFAT. A stream under 4096 bytes is padded to that size, so it
// lives in ordinary sectors and no mini stream is needed.
namespace CompoundFile {
bool write(QIODevice &out, const QString &streamName, QByteArray stream);
}
