/*
 * Turns the build's version macros into release numbers, text, a comparable count of thousandths
 * and the window title; isNewer compares through number, so no floating point is involved.
 */
#include "ReleaseVersion.h"

int ReleaseVersion::compiledHigh()
{
    return QUILLARY_VERSION_HIGH;
}

int ReleaseVersion::compiledLo()
{
    return QUILLARY_VERSION_LO;
}

QString ReleaseVersion::versionText(int high, int lo)
{
    return QString::number(high) + QLatin1Char('.') + QString::number(lo);
}

qint64 ReleaseVersion::number(int high, int lo)
{
    // The minor part counts thousandths: 2.5 gives 2005 and 2.33 gives 2033, so 2.5 is the older
    // release.
    return qint64(high) * 1000 + lo;
}

bool ReleaseVersion::isNewer(int candidateHigh, int candidateLo, int installedHigh, int installedLo)
{
    return number(candidateHigh, candidateLo) > number(installedHigh, installedLo);
}

QString ReleaseVersion::applicationTitle(const QString &corpName, const QString &versionText)
{
    return QStringLiteral("Реестр платежей ") + corpName + QStringLiteral(" (") + versionText
           + QLatin1Char(')');
}
