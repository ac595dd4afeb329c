#pragma once

#include <QString>

// The user's full name as the program shows and logs it: the family name, a blank, the first
// letter of the given name, a point, the first letter of the patronymic, a point.
class UserFio
{
public:
    static QString build(const QString &russFam, const QString &russName, const QString &russOtch);
};
