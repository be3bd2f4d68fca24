#pragma once
// The operations the main window publishes to the other windows. Every one applies the
// caption rule: a child window with exactly the wanted caption is brought forward (and
// restored when minimised); otherwise the window is created with that caption and shown.
// An operation whose window the program does not have yet returns null and does nothing.

#include <QList>
#include <QString>
#include <QtGlobal>

class QWidget;

namespace lineo {

class LineoDatabase;

class MainOperations
{
public:
    virtual ~MainOperations() = default;

    // The main window; null when none exists (logic tests).
    static MainOperations *instance();
    static void setInstance(MainOperations *operations);

    // The one connection, shared by every window.
    virtual LineoDatabase *database() = 0;

    virtual QWidget *CreateSearchForm(const QString &caption) = 0;
    // A person card; callers set AppState::currentPersonCode first and pass the person caption.
    virtual QWidget *CreateAnketa(const QString &caption, qint64 personCode) = 0;
    // The program has the person card; until it does, the commands that open one are disabled.
    virtual bool hasPersonCard() const { return false; }
    // The person-list window: mode 1 rulers of a state, 2 members of a dynasty, 3 persons by
    // cause of death.
    virtual QWidget *CreateKings(const QString &name, qint64 code, int mode) = 0;
    virtual QWidget *CreateTests(const QString &caption) = 0;
    virtual QWidget *CreateRospis(const QString &caption) = 0;

    // The child windows (their content widgets) in the order of the workspace's child list.
    virtual QList<QWidget *> childWindows() const = 0;
    // The first child window with exactly this caption, or null.
    virtual QWidget *findChildWindow(const QString &caption) const = 0;

    // Opens the manual at a topic.
    virtual void showHelp(int topic) = 0;
};

} // namespace lineo
