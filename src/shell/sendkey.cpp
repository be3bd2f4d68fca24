#include "sendkey.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include <array>

namespace lineo {

quint32 keyScanCode(int key)
{
    // Letters in keyboard order of the rows, digits 1..0, function keys F1..F10.
    static constexpr std::array<quint8, 26> letters = {
        0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
        0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return letters[size_t(key - Qt::Key_A)];
    if (key >= Qt::Key_1 && key <= Qt::Key_9)
        return quint32(0x02 + key - Qt::Key_1);
    if (key == Qt::Key_0)
        return 0x0B;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F10)
        return quint32(0x3B + key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Control: return 0x1D;
    case Qt::Key_Shift: return 0x2A;
    case Qt::Key_Alt: return 0x38;
    case Qt::Key_Escape: return 0x01;
    case Qt::Key_Tab: return 0x0F;
    case Qt::Key_Return: return 0x1C;
    case Qt::Key_Enter: return 0x1C;
    case Qt::Key_Space: return 0x39;
    case Qt::Key_Backspace: return 0x0E;
    case Qt::Key_F11: return 0x57;
    case Qt::Key_F12: return 0x58;
    case Qt::Key_Home: return 0x47;
    case Qt::Key_Up: return 0x48;
    case Qt::Key_PageUp: return 0x49;
    case Qt::Key_Left: return 0x4B;
    case Qt::Key_Right: return 0x4D;
    case Qt::Key_End: return 0x4F;
    case Qt::Key_Down: return 0x50;
    case Qt::Key_PageDown: return 0x51;
    case Qt::Key_Insert: return 0x52;
    case Qt::Key_Delete: return 0x53;
    default: return 0;
    }
}

namespace {

QString keyText(int key, Qt::KeyboardModifiers held)
{
    // Control combinations carry no text, as a real keyboard sends them.
    if (held & (Qt::ControlModifier | Qt::AltModifier))
        return {};
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return QString(QChar(held & Qt::ShiftModifier ? key : key - Qt::Key_A + u'a'));
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return QString(QChar(key));
    if (key == Qt::Key_Space)
        return QStringLiteral(" ");
    return {};
}

void post(QWidget *target, QEvent::Type type, int key, Qt::KeyboardModifiers held, quint32 scanCode, const QString &text = {})
{
    QCoreApplication::postEvent(target, new QKeyEvent(type, key, held, scanCode, 0, 0, text));
}

} // namespace

void sendKey(QWidget *target, int key, Qt::KeyboardModifiers modifiers, bool extended)
{
    if (!target)
        return;
    struct Modifier
    {
        Qt::KeyboardModifier flag;
        int key;
    };
    static constexpr std::array<Modifier, 3> order = {
        Modifier{Qt::ControlModifier, Qt::Key_Control}, Modifier{Qt::ShiftModifier, Qt::Key_Shift},
        Modifier{Qt::AltModifier, Qt::Key_Alt}};

    Qt::KeyboardModifiers held;
    for (const Modifier &m : order)
        if (modifiers & m.flag) {
            held |= m.flag;
            post(target, QEvent::KeyPress, m.key, held, keyScanCode(m.key));
        }
    const quint32 scan = keyScanCode(key) + (extended ? 0xE000u : 0u);
    post(target, QEvent::KeyPress, key, held, scan, keyText(key, held));
    post(target, QEvent::KeyRelease, key, held, scan, keyText(key, held));
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (modifiers & it->flag) {
            held &= ~Qt::KeyboardModifiers(it->flag);
            post(target, QEvent::KeyRelease, it->key, held, keyScanCode(it->key));
        }
}

} // namespace lineo
