#include "familylist/ui/tfprogress.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include <utility>

using namespace Qt::StringLiterals;

namespace lineo {

TFProgress::TFProgress(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(u"FProgress"_s);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setFixedSize(360, 90);

    auto *top = new QVBoxLayout(this);
    auto *label = new QLabel(u"Идет процесс построения..."_s, this);
    label->setStyleSheet(u"color: navy"_s);
    label->setAlignment(Qt::AlignCenter);
    top->addWidget(label);
    KolenPrBar = new QProgressBar(this);
    KolenPrBar->setObjectName(u"KolenPrBar"_s);
    KolenPrBar->setRange(0, 100);
    KolenPrBar->setValue(0);
    top->addWidget(KolenPrBar);
}

void TFProgress::showNow()
{
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    // The build that follows blocks the event loop: wait (briefly) until the window system
    // has mapped the window, or the paint below would reach nothing on the screen.
    QElapsedTimer waited;
    waited.start();
    while (!(windowHandle() && windowHandle()->isExposed()) && waited.elapsed() < 1000)
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents, 20);
    repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

namespace {
TFProgress *g_current = nullptr;
}

TFProgress *TFProgress::current()
{
    return g_current;
}

TFProgress *TFProgress::start()
{
    finish();
    g_current = new TFProgress;
    g_current->showNow();
    return g_current;
}

void TFProgress::finish()
{
    if (TFProgress *progress = std::exchange(g_current, nullptr)) {
        progress->hide();
        delete progress;
    }
}

void TFProgress::setPercent(int percent)
{
    KolenPrBar->setValue(qBound(0, percent, 100));
    KolenPrBar->repaint();
}

} // namespace lineo
