#pragma once
// The picture area of the photo viewer: one picture drawn as its display settings say. The
// scaled image is kept for the current size, so repainting does not scale again.

#include "db/picture/picture.h"
#include "viewer/picturedisplay.h"

#include <QImage>
#include <QWidget>

namespace lineo {

class FotoImage : public QWidget
{
    Q_OBJECT
public:
    explicit FotoImage(QWidget *parent = nullptr);

    void setPicture(const Picture &picture);
    const Picture &picture() const { return m_picture; }
    void setDisplay(const PictureDisplay &display);
    const PictureDisplay &display() const { return m_display; }

    // Where the picture is drawn at the widget's present size; empty without a picture.
    QRect pictureRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateMinimumSize();

    Picture m_picture;
    PictureDisplay m_display;
    mutable QImage m_scaled;   // the picture at the size it was last drawn
};

} // namespace lineo
