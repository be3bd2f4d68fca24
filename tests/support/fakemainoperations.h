#pragma once
// The main window as a child window sees it in window tests: the connection, the cards it was
// asked for and the help topics it was asked to open; every other window opens nothing.

#include "shell/mainoperations.h"

#include <QList>
#include <QPair>
#include <QString>

namespace lineo::test {

class FakeMainOperations : public MainOperations
{
public:
    explicit FakeMainOperations(LineoDatabase *db) : m_db(db) { setInstance(this); }
    ~FakeMainOperations() override { setInstance(nullptr); }

    LineoDatabase *database() override { return m_db; }
    QWidget *CreateSearchForm(const QString &) override { return nullptr; }
    QWidget *CreateAnketa(const QString &caption, qint64 code) override
    {
        cards.append({caption, code});
        return nullptr;
    }
    QWidget *CreateKings(const QString &, qint64, int) override { return nullptr; }
    QWidget *CreateTests(const QString &) override { return nullptr; }
    QWidget *CreateRospis(const QString &) override { return nullptr; }
    QList<QWidget *> childWindows() const override { return {}; }
    QWidget *findChildWindow(const QString &) const override { return nullptr; }
    void showHelp(int topic) override { topics.append(topic); }

    QList<QPair<QString, qint64>> cards;
    QList<int> topics;

private:
    LineoDatabase *m_db;
};

} // namespace lineo::test
