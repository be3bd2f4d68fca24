#pragma once
// Parent codes: a stored Father_ID or Mother_ID names a parent only from 1 to 1000000; null,
// 0, negative codes and codes above 1000000 name nobody.

#include <QVariant>
#include <QtGlobal>

namespace lineo {

constexpr qint64 LargestParentCode = 1000000;

constexpr bool isKnownParentCode(qint64 code)
{
    return code >= 1 && code <= LargestParentCode;
}

// The value a relatives statement binds for a parent: the code when it is known, otherwise
// null, which no stored code equals (a stored -1 or 0 must not match "nobody").
inline QVariant parentParameter(qint64 code)
{
    return isKnownParentCode(code) ? QVariant(code) : QVariant();
}

} // namespace lineo
