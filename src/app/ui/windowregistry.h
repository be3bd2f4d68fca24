#pragma once
// The caption rule over the workspace: a child window is known by its exact caption. Opening
// a caption that is open brings that window forward (restoring it when minimised); otherwise
// the window is created, captioned and shown. Child windows are destroyed when they close.

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QMdiArea;
class QMdiSubWindow;
class QWidget;

namespace lineo {

class WindowRegistry : public QObject
{
    Q_OBJECT
public:
    using Factory = std::function<QWidget *()>;

    explicit WindowRegistry(QMdiArea *area, QObject *parent = nullptr);

    // The frames in the order of the workspace's child list (creation order).
    QList<QMdiSubWindow *> subWindows() const;
    // Their content widgets, in the same order.
    QList<QWidget *> windows() const;
    // The first frame whose caption is exactly caption (case-sensitive), or null.
    QMdiSubWindow *findSubWindow(const QString &caption) const;
    QWidget *find(const QString &caption) const;

    // The caption rule. create is called only when no window has the caption; a null
    // result opens nothing and returns null. Returns the content widget.
    QWidget *open(const QString &caption, const Factory &create);
    // Shows a new window with this caption, whatever the open windows are called. Returns it.
    QWidget *add(const QString &caption, QWidget *content);

    // Brings a frame to the front, restoring it when minimised.
    void bringForward(QMdiSubWindow *frame);

signals:
    void windowOpened(QMdiSubWindow *frame);

private:
    QMdiArea *m_area;
};

} // namespace lineo
