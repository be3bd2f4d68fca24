// The frames of the caption rule as they go: a window closing itself, its frame closed or
// deleted, and the workspace torn down with windows open (the sanitizer build sees a frame
// used while half destroyed).
#include "app/ui/windowregistry.h"

#include "support/widgetapplication.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include <gtest/gtest.h>
#include <memory>

using namespace lineo;
using namespace Qt::StringLiterals;

namespace {

// The area is declared before the registry, so it exists when the registry's constructor takes its
// pointer, and at scope end the registry goes first.
struct Workspace
{
    Workspace() : area(std::make_unique<QMdiArea>()), registry(area.get())
    {
        area->resize(640, 480);
        area->show();
    }

    QPointer<QWidget> open(const QString &caption)
    {
        return registry.open(caption, [] { return new QWidget; });
    }

    std::unique_ptr<QMdiArea> area;
    WindowRegistry registry;
};

// No event loop runs in these tests, and processEvents() alone does not deliver deferred deletes
// posted outside one, so they are sent explicitly first.
void processDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

TEST(WindowRegistry, WindowClosingItselfTakesItsFrame)
{
    Workspace w;
    const QPointer<QWidget> content = w.open(u"A"_s);
    ASSERT_TRUE(content);
    // QPointer turns null when its object is destroyed, so the checks below tell deletion from
    // mere hiding.
    const QPointer<QMdiSubWindow> frame = w.registry.findSubWindow(u"A"_s);
    ASSERT_TRUE(frame);
    content->close();
    processDeferredDeletes();
    EXPECT_FALSE(content);
    EXPECT_FALSE(frame);
    EXPECT_TRUE(w.registry.subWindows().isEmpty());
}

TEST(WindowRegistry, ClosedOrDeletedFrameTakesItsWindow)
{
    Workspace w;
    const QPointer<QWidget> closed = w.open(u"A"_s);
    const QPointer<QWidget> deleted = w.open(u"B"_s);
    w.registry.findSubWindow(u"A"_s)->close();
    // Unlike the close above, this destroys the frame at once, without waiting for the event
    // queue.
    delete w.registry.findSubWindow(u"B"_s);
    processDeferredDeletes();
    EXPECT_FALSE(closed);
    EXPECT_FALSE(deleted);
    EXPECT_TRUE(w.registry.subWindows().isEmpty());
}

TEST(WindowRegistry, WorkspaceTornDownWithWindowsOpen)
{
    Workspace w;
    const QPointer<QWidget> a = w.open(u"A"_s);
    const QPointer<QWidget> b = w.open(u"B"_s);
    w.registry.findSubWindow(u"B"_s)->showMinimized();
    // The area dies while the registry still lives. Both contents must be gone before deferred
    // deletes are processed; the last call then runs whatever remains queued.
    w.area.reset();
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);
    processDeferredDeletes();
}

} // namespace
