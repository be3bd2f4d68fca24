#pragma once
// The send-key operation: presses the modifiers of the set in the order Ctrl, Shift, Alt,
// presses and releases the key and releases the modifiers in the order Alt, Shift, Ctrl, as
// key events posted to the target. Every event carries the key's PC scan code; an extended
// key has 0xE000 added to it, as the keyboard sends it with the E0 prefix.

#include <Qt>

class QWidget;

namespace lineo {

void sendKey(QWidget *target, int key, Qt::KeyboardModifiers modifiers, bool extended = false);

// The PC (set 1) scan code of a Qt key; 0 for a key without one.
quint32 keyScanCode(int key);

} // namespace lineo
