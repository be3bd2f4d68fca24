#include "cardcaption.h"

using namespace Qt::StringLiterals;

namespace lineo {

QString distinctCardCaption(const QString &caption, const QString &lifeYears, qint64 personCode,
                            const std::function<bool(const QString &)> &isTaken)
{
    if (!isTaken(caption))
        return caption;
    const QString withYears = caption + lifeYears;
    if (!isTaken(withYears))
        return withYears;
    const QString withCode = withYears + u" [код %1]"_s.arg(personCode);
    QString candidate = withCode;
    for (int n = 2; isTaken(candidate); ++n)
        candidate = withCode + u" (%1)"_s.arg(n);
    return candidate;
}

} // namespace lineo
