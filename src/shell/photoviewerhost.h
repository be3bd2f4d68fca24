#pragma once
// The one photo viewer of the run. The main window creates it at start and registers it here,
// so that a card reaches it without knowing the viewer's window.

namespace lineo {

class PictureBrowser;

class PhotoViewerHost
{
public:
    virtual ~PhotoViewerHost() = default;

    // The registered viewer; null when none is (windows tested without a main window).
    static PhotoViewerHost *instance();
    static void setInstance(PhotoViewerHost *viewer);

    // Binds the viewer to a card's pictures and shows it modally. Returns when the reader has
    // closed it; the card's PrevImgFromBase has been called by then.
    virtual void showPictures(PictureBrowser *browser) = 0;
};

} // namespace lineo
