#include "readonlycombobox.h"

#include <QKeyEvent>
#include <QStringListModel>
#include <QWheelEvent>

namespace lineo {

ReadOnlyComboBox::ReadOnlyComboBox(QWidget *parent) : QComboBox(parent), m_items(new QStringListModel(this))
{
    setFocusPolicy(Qt::StrongFocus);
    setModel(m_items);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(12);
}

void ReadOnlyComboBox::setItems(const QStringList &items)
{
    m_items->setStringList(items);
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
