#include "UserFio.h"

QString UserFio::build(const QString &russFam, const QString &russName, const QString &russOtch)
{
    // A part of one letter or none is taken whole, so an empty patronymic leaves only its point.
    return russFam + QLatin1Char(' ') + russName.left(1) + QLatin1Char('.') + russOtch.left(1)
           + QLatin1Char('.');
}
