#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class QIODevice;

// A compound document (OLE2 structured storage, version 3, 512-byte sectors) holding one
// stream, as the old Office formats need: header, the stream's sectors, the directory, the FAT
// and, past 109 FAT sectors, the DIFAT. A stream under 4096 bytes is padded to that size, so it
// lives in ordinary sectors and no mini stream is needed. The stream is given in parts (written
// one after another), so that a large one is never copied into one piece.
namespace CompoundFile {
bool write(QIODevice &out, const QString &streamName, const QList<QByteArray> &streamParts);
}
