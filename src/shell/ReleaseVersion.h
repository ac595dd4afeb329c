#pragma once

#include <QString>

// Release numbers: compared as major + minor × 0.001, shown as "major.minor".
class ReleaseVersion
{
public:
    // The release this program is, from the project's version in the build (CMakeLists.txt).
    static int compiledHigh();
    static int compiledLo();
    static QString compiledText() { return versionText(compiledHigh(), compiledLo()); }

    // "2.33" for 2 and 33; "2.5" for 2 and 5.
    static QString versionText(int high, int lo);

    // The release in thousandths (2 and 33 give 2033, i.e. 2.033), exact where a double is not.
    static qint64 number(int high, int lo);

    // True when release `candidate` is strictly newer than `installed`.
    static bool isNewer(int candidateHigh, int candidateLo, int installedHigh, int installedLo);

    // The application title: "Реестр платежей " + corpName + " (" + versionText + ")".
    static QString applicationTitle(const QString &corpName, const QString &versionText);
};
