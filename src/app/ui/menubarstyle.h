#pragma once
// The menu bar's style: an item of the bar with an icon and a text shows both, the icon
// before the text (the toolkit shows only the icon of such an item).

#include <QProxyStyle>

namespace lineo {

class MenuBarStyle : public QProxyStyle
{
    Q_OBJECT
public:
    static constexpr int IconGap = 4;

    using QProxyStyle::QProxyStyle;

    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override;
};

} // namespace lineo
