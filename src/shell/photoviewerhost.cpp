#include "photoviewerhost.h"

namespace lineo {

namespace {
PhotoViewerHost *g_viewer = nullptr;
}

PhotoViewerHost *PhotoViewerHost::instance()
{
    return g_viewer;
}

void PhotoViewerHost::setInstance(PhotoViewerHost *viewer)
{
    g_viewer = viewer;
}

} // namespace lineo
