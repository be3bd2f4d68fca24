#pragma once
// Commands that open a window the program does not have yet: disabled, their hint saying so.

#include <QString>

class QAbstractButton;
class QAction;

namespace lineo {

// "Окно «…» в этой версии программы ещё не доступно."
QString notInThisVersionHint(const QString &window);

// Disables the command and adds the hint to its tool tip (its text when it has none) and
// status tip.
void disableWindowCommand(QAction *action, const QString &window);
void disableWindowCommand(QAbstractButton *button, const QString &window);

} // namespace lineo
