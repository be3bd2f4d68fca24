#pragma once
// The workspace in which child windows live: the normal background with a fixed picture
// drawn at its own size, centred in the visible area, and kept centred when the area
// scrolls or resizes.

#include <QMdiArea>
#include <QPixmap>

namespace lineo {

class MdiWorkspace : public QMdiArea
{
    Q_OBJECT
public:
    static constexpr int PictureWidth = 640;
    static constexpr int PictureHeight = 480;

    // picture: a resource or file path of an SVG or raster picture.
    explicit MdiWorkspace(const QString &picture, QWidget *parent = nullptr);

    // Where the picture is drawn, in viewport coordinates.
    QRect pictureRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    QPixmap m_picture;
};

} // namespace lineo
