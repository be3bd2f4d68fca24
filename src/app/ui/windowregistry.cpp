#include "windowregistry.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace lineo {

namespace {

// A child window's frame. A window that closes itself (its own exit button) takes its frame
// along. The watch on the content ends in this destructor, before QWidget's deletes the
// content: its destroyed signal must not reach a frame that is already half destroyed.
class ChildFrame : public QMdiSubWindow
{
public:
    explicit ChildFrame(QWidget *content)
    {
        setAttribute(Qt::WA_DeleteOnClose);
        setWidget(content);
        m_contentGone = connect(content, &QObject::destroyed, this, &QObject::deleteLater);
    }
    ~ChildFrame() override { disconnect(m_contentGone); }

private:
    QMetaObject::Connection m_contentGone;
};

} // namespace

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
    QMdiSubWindow *frame = m_area->addSubWindow(new ChildFrame(content));
    frame->show();
    m_area->setActiveSubWindow(frame);
    emit windowOpened(frame);
    return content;
}

} // namespace lineo
