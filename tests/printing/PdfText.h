#pragma once

#include <QProcess>
#include <QString>

// The text of a PDF file as poppler's pdftotext reads it (pages separated by form feeds).
inline QString pdfText(const QString &fileName, bool layout = true)
{
    QProcess p;
    QStringList args;
    if (layout)
        args << QStringLiteral("-layout");
    args << fileName << QStringLiteral("-");
    p.start(QStringLiteral("pdftotext"), args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("<pdftotext failed: %1>").arg(QString::fromLocal8Bit(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Blanks squeezed to one, so that texts laid out in columns compare as words.
inline QString squeezed(const QString &text)
{
    return text.simplified();
}
