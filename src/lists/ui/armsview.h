#pragma once
// The coat of arms of the reigns window: the picture centred in the box and scaled to it
// with its proportions kept.

#include "db/picture/picture.h"

#include <QFrame>

namespace lineo {

class ArmsView : public QFrame
{
    Q_OBJECT
public:
    explicit ArmsView(QWidget *parent = nullptr);

    void setPicture(const Picture &picture);
    const Picture &picture() const { return m_picture; }
    // Where the picture is drawn inside the frame; empty without one.
    QRect pictureRect() const;
    // The largest rectangle of a picture's proportions centred in a box.
    static QRect fitted(const QSize &picture, const QRect &box);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Picture m_picture;
};

} // namespace lineo
