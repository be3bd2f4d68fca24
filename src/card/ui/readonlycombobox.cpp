#include "readonlycombobox.h"

#include <QKeyEvent>
#include <QWheelEvent>

namespace lineo {

ReadOnlyComboBox::ReadOnlyComboBox(QWidget *parent) : QComboBox(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

void ReadOnlyComboBox::keyPressEvent(QKeyEvent *event)
{
    // Tab and the window's shortcuts go on; nothing chooses an item.
    if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) {
        QComboBox::keyPressEvent(event);
        return;
    }
    event->ignore();
}

void ReadOnlyComboBox::wheelEvent(QWheelEvent *event)
{
    event->ignore();
}

} // namespace lineo
