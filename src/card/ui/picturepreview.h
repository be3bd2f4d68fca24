#pragma once
// The card's preview of the current picture: centred and scaled to the box with its
// proportions kept; a double click asks for the photo viewer.

#include "db/picture/picture.h"

#include <QFrame>

namespace lineo {

class PicturePreview : public QFrame
{
    Q_OBJECT
public:
    explicit PicturePreview(QWidget *parent = nullptr);

    void setPicture(const Picture &picture);
    const Picture &picture() const { return m_picture; }
    // Where the picture is drawn inside the frame.
    QRect pictureRect() const;

signals:
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    Picture m_picture;
};

} // namespace lineo
