#pragma once
// A tool bar drawn over a vertical gradient from a start colour to the window colour.

#include <QColor>
#include <QToolBar>

namespace lineo {

class GradientToolBar : public QToolBar
{
    Q_OBJECT
public:
    explicit GradientToolBar(const QColor &start, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_start;
};

} // namespace lineo
