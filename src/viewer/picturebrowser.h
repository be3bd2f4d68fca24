#pragma once
// The pictures of one person card, as the photo viewer browses them. The card implements
// it over its own list of pictures, so moving in the viewer moves the card's current picture.

#include <QString>
#include <QVariant>

namespace lineo {

class PictureBrowser
{
public:
    virtual ~PictureBrowser() = default;

    virtual QString caption() const = 0;          // the card's caption
    virtual int count() const = 0;                // pictures of the person
    virtual int position() const = 0;             // 1-based current picture, 0 when none
    virtual void setPosition(int k) = 0;          // moves the card's current picture
    virtual QVariant foto() const = 0;            // stored picture of the current row (null: none)
    virtual QString memos() const = 0;            // description of the current row
    virtual void PrevImgFromBase() = 0;           // the card refreshes its preview
};

} // namespace lineo
