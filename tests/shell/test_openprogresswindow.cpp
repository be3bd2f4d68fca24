// The window of a long database open: nothing shows for a short one, the program's own
// events go on meanwhile, and a long one shows its progress and stops on cancel.
#include "shell/openprogresswindow.h"

#include "support/widgetapplication.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace lineo;
using namespace Qt::StringLiterals;

namespace {

OpenProgressWindow *shownWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *window = qobject_cast<OpenProgressWindow *>(w); window && window->isVisible())
            return window;
    return nullptr;
}

TEST(OpenProgressWindow, AShortOpenShowsNothingAndTheProgramGoesOn)
{
    ImportProgress progress;
    int ticks = 0;
    bool seen = false;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        ++ticks;
        seen = seen || shownWindow();
    });
    tick.start(20);
    OpenProgressWindow::run(nullptr, u"Lineo.mdb"_s, progress, [] {
        std::this_thread::sleep_for(std::chrono::milliseconds(OpenProgressWindow::ShowAfterMs / 2));
    });
    EXPECT_GE(ticks, 3); // the program's events were served while the open ran
    EXPECT_FALSE(seen);
    EXPECT_FALSE(progress.cancelled());
}

TEST(OpenProgressWindow, ALongOpenShowsItsProgressAndStopsOnCancel)
{
    // By its button, and by its close box (or Escape).
    for (const bool button : {true, false}) {
        SCOPED_TRACE(button);
        ImportProgress progress;
        QString text, file;
        int value = -1, maximum = -1;
        bool modal = false, found = false;
        std::atomic<int> stopped{0};
        QTimer look;
        look.setSingleShot(true);
        QObject::connect(&look, &QTimer::timeout, [&] {
            OpenProgressWindow *window = shownWindow();
            if (!window)
                return;
            found = true;
            modal = window->isModal() || window->windowModality() == Qt::ApplicationModal;
            text = window->findChild<QLabel *>(u"lText"_s)->text();
            file = window->findChild<QLabel *>(u"lFile"_s)->text();
            value = window->findChild<QProgressBar *>(u"pbImport"_s)->value();
            maximum = window->findChild<QProgressBar *>(u"pbImport"_s)->maximum();
            if (button)
                QTest::mouseClick(window->findChild<QPushButton *>(u"bCancel"_s), Qt::LeftButton);
            else
                window->close();
        });
        look.start(OpenProgressWindow::ShowAfterMs + 4 * OpenProgressWindow::UpdateMs);
        OpenProgressWindow::run(nullptr, u"/data/Lineo.mdb"_s, progress, [&] {
            progress.begin(100);
            progress.advance(40);
            // Stops only when told; the test's own timeout ends it otherwise.
            for (int i = 0; i < 3000 && !progress.cancelled(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            stopped = 1;
        });
        EXPECT_TRUE(found);
        EXPECT_TRUE(progress.cancelled());
        EXPECT_TRUE(modal);
        EXPECT_EQ(text, u"Подготовка базы данных…"_s);
        EXPECT_TRUE(file.endsWith(u"Lineo.mdb"_s)) << file.toStdString();
        EXPECT_EQ(maximum, 1000);
        EXPECT_EQ(value, 400);
        EXPECT_EQ(stopped.load(), 1);
        EXPECT_EQ(shownWindow(), nullptr);
    }
}

} // namespace
