#pragma once
// The photo viewer: one window that the main window creates at start and keeps for the whole
// run; a person card shows it over its pictures. Until the program has one, the cards'
// commands that open it are disabled with the hint.

#include <functional>

namespace lineo {

class PictureBrowser;

class PhotoViewerHost
{
public:
    // Shows the viewer over a card's pictures and returns when it is closed.
    using Show = std::function<void(PictureBrowser &pictures)>;

    // Set by the main window when it creates the viewer; an empty function removes it.
    static void set(Show show);
    static bool available();
    // Does nothing without a viewer.
    static void show(PictureBrowser &pictures);
};

} // namespace lineo
