#include "windowregistry.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

namespace lineo {

WindowRegistry::WindowRegistry(QMdiArea *area, QObject *parent) : QObject(parent), m_area(area) {}

QList<QMdiSubWindow *> WindowRegistry::subWindows() const
{
    return m_area->subWindowList(QMdiArea::CreationOrder);
}

QList<QWidget *> WindowRegistry::windows() const
{
    QList<QWidget *> result;
    for (QMdiSubWindow *frame : subWindows())
        if (QWidget *content = frame->widget())
            result.append(content);
    return result;
}

QMdiSubWindow *WindowRegistry::findSubWindow(const QString &caption) const
{
    for (QMdiSubWindow *frame : subWindows()) {
        const QWidget *content = frame->widget();
        if ((content ? content->windowTitle() : frame->windowTitle()) == caption)
            return frame;
    }
    return nullptr;
}

QWidget *WindowRegistry::find(const QString &caption) const
{
    QMdiSubWindow *frame = findSubWindow(caption);
    return frame ? frame->widget() : nullptr;
}

void WindowRegistry::bringForward(QMdiSubWindow *frame)
{
    if (frame->isMinimized())
        frame->showNormal();
    m_area->setActiveSubWindow(frame);
    frame->raise();
}

QWidget *WindowRegistry::open(const QString &caption, const Factory &create)
{
    if (QMdiSubWindow *frame = findSubWindow(caption)) {
        bringForward(frame);
        return frame->widget();
    }
    QWidget *content = create ? create() : nullptr;
    return content ? add(caption, content) : nullptr;
}

QWidget *WindowRegistry::add(const QString &caption, QWidget *content)
{
    content->setWindowTitle(caption);
    content->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow *frame = m_area->addSubWindow(content);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    // A window that closes itself (its own exit button) takes its frame along.
    QPointer<QMdiSubWindow> guard(frame);
    connect(content, &QObject::destroyed, frame, [guard] {
        if (guard)
            guard->deleteLater();
    });
    frame->show();
    m_area->setActiveSubWindow(frame);
    emit windowOpened(frame);
    return content;
}

} // namespace lineo
