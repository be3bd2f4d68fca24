#include "photoviewerhost.h"

namespace lineo {

namespace {
PhotoViewerHost::Show &viewer()
{
    static PhotoViewerHost::Show show;
    return show;
}
} // namespace

void PhotoViewerHost::set(Show show)
{
    viewer() = std::move(show);
}

bool PhotoViewerHost::available()
{
    return bool(viewer());
}

void PhotoViewerHost::show(PictureBrowser &pictures)
{
    // A copy: the viewer may be replaced while it is shown.
    const Show current = viewer();
    if (current)
        current(pictures);
}

} // namespace lineo
