#include "windowfactory.h"

#include "search/ui/searchwindow.h"

#include <QWidget>

namespace lineo::WindowFactory {

QWidget *createSearchWindow(const QString &caption, QWidget *parent)
{
    return new SearchWindow(caption, parent);
}

} // namespace lineo::WindowFactory
