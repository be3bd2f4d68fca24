#pragma once
// The caption of a new person card. Person captions repeat (several "Мария" without a
// patronymic or surname), and every window is found by its caption, so a card whose person
// caption another window already carries takes the first free of: the caption followed by
// the short life-years text; that followed by the person code; that followed by a number.

#include <QString>

#include <functional>

namespace lineo {

QString distinctCardCaption(const QString &caption, const QString &lifeYears, qint64 personCode,
                            const std::function<bool(const QString &caption)> &isTaken);

} // namespace lineo
