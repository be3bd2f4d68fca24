#include "menubarstyle.h"

#include <QPainter>
#include <QStyleOptionMenuItem>

namespace lineo {

namespace {

const QStyleOptionMenuItem *iconAndText(const QStyleOption *option)
{
    const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    return item && !item->icon.isNull() && !item->text.isEmpty() ? item : nullptr;
}

} // namespace

QSize MenuBarStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                                     const QWidget *widget) const
{
    if (type == CT_MenuBarItem)
        if (const QStyleOptionMenuItem *item = iconAndText(option)) {
            const int extent = pixelMetric(PM_SmallIconSize, option, widget);
            const QSize text = item->fontMetrics.size(Qt::TextShowMnemonic, item->text);
            const QSize contents(extent + IconGap + text.width(), std::max(extent, text.height()));
            return QProxyStyle::sizeFromContents(type, option, contents, widget);
        }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

void MenuBarStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                               const QWidget *widget) const
{
    const QStyleOptionMenuItem *item = element == CE_MenuBarItem ? iconAndText(option) : nullptr;
    if (!item) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    // The item's background and highlight as the style draws them, then icon and text.
    QStyleOptionMenuItem background(*item);
    background.icon = QIcon();
    background.text.clear();
    QProxyStyle::drawControl(element, &background, painter, widget);

    const bool enabled = item->state & State_Enabled;
    const bool pressed = (item->state & State_Selected) && (item->state & State_Sunken);
    const int extent = pixelMetric(PM_SmallIconSize, option, widget);
    const QSize textSize = item->fontMetrics.size(Qt::TextShowMnemonic, item->text);
    const int width = extent + IconGap + textSize.width();
    const QRect &r = item->rect;
    const int left = r.left() + (r.width() - width) / 2;
    const QRect iconRect(left, r.top() + (r.height() - extent) / 2, extent, extent);
    const QRect textRect(left + extent + IconGap, r.top(), textSize.width(), r.height());

    const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    const QPixmap pixmap =
        item->icon.pixmap(QSize(extent, extent), ratio, enabled ? QIcon::Normal : QIcon::Disabled);
    drawItemPixmap(painter, iconRect, Qt::AlignCenter, pixmap);

    int alignment = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic | Qt::TextDontClip | Qt::TextSingleLine;
    if (!styleHint(SH_UnderlineShortcut, item, widget))
        alignment |= Qt::TextHideMnemonic;
    drawItemText(painter, textRect, alignment, item->palette, enabled, item->text,
                 pressed && enabled ? QPalette::HighlightedText : QPalette::ButtonText);
}

} // namespace lineo
