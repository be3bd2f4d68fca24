#include "windowfactory.h"

#ifdef LINEO_HAVE_SEARCH_WINDOW
#include "search/ui/searchwindow.h"
#endif

#include <QWidget>

namespace lineo::WindowFactory {

bool hasSearchWindow()
{
#ifdef LINEO_HAVE_SEARCH_WINDOW
    return true;
#else
    return false;
#endif
}

QWidget *createSearchWindow(const QString &caption, QWidget *parent)
{
#ifdef LINEO_HAVE_SEARCH_WINDOW
    return new SearchWindow(caption, parent);
#else
    Q_UNUSED(caption);
    Q_UNUSED(parent);
    return nullptr;
#endif
}

} // namespace lineo::WindowFactory
