#include "gradienttoolbar.h"

#include <QLinearGradient>
#include <QPainter>

namespace lineo {

GradientToolBar::GradientToolBar(const QColor &start, QWidget *parent) : QToolBar(parent), m_start(start) {}

void GradientToolBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, m_start);
    gradient.setColorAt(1, palette().color(QPalette::Window));
    painter.fillRect(rect(), gradient);
}

} // namespace lineo
