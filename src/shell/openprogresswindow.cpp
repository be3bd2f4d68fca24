#include "openprogresswindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>
#include <memory>
#include <thread>

using namespace Qt::StringLiterals;

namespace lineo {

namespace {

constexpr int BarSteps = 1000;

} // namespace

OpenProgressWindow::OpenProgressWindow(const QString &fileName, ImportProgress *progress, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_progress(progress)
{
    setObjectName(u"OpenProgressWindow"_s);
    setWindowTitle(u"Линеон"_s);
    setWindowModality(Qt::ApplicationModal);
    auto *layout = new QVBoxLayout(this);
    m_text = new QLabel(u"Подготовка базы данных…"_s, this);
    m_text->setObjectName(u"lText"_s);
    QFont bold = m_text->font();
    bold.setBold(true);
    m_text->setFont(bold);
    layout->addWidget(m_text);
    const QFileInfo info(fileName);
    m_file = new QLabel(this);
    m_file->setObjectName(u"lFile"_s);
    m_file->setText(fontMetrics().elidedText(QDir::toNativeSeparators(info.absoluteFilePath()), Qt::ElideMiddle, 420));
    m_file->setToolTip(QDir::toNativeSeparators(info.absoluteFilePath()));
    layout->addWidget(m_file);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(u"pbImport"_s);
    m_bar->setMinimumWidth(420);
    m_bar->setRange(0, 0); // until an import reports its work
    layout->addWidget(m_bar);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_cancel = new QPushButton(u"Отмена"_s, this);
    m_cancel->setObjectName(u"bCancel"_s);
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &OpenProgressWindow::reject);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    refresh();
}

void OpenProgressWindow::refresh()
{
    if (!m_progress->importing()) {
        m_bar->setRange(0, 0);
        return;
    }
    if (m_bar->maximum() != BarSteps)
        m_bar->setRange(0, BarSteps);
    m_bar->setValue(int(m_progress->fraction() * BarSteps));
}

void OpenProgressWindow::reject()
{
    m_progress->cancel();
    m_cancel->setEnabled(false);
    m_text->setText(u"Отмена подготовки базы данных…"_s);
}

void OpenProgressWindow::run(QWidget *parent, const QString &fileName, ImportProgress &progress,
                             const std::function<void()> &work)
{
    QEventLoop loop;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        work();
        done.store(true);
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });

    std::unique_ptr<OpenProgressWindow> window;
    QElapsedTimer clock;
    clock.start();
    QTimer tick;
    tick.setInterval(UpdateMs);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (done.load())
            loop.quit();
        else if (window)
            window->refresh();
        else if (clock.elapsed() >= ShowAfterMs)
            loop.quit(); // to come back with user input for the window
    });
    tick.start();
    // Input for the program's windows waits while nothing is shown: the open may end at once.
    while (!done.load() && clock.elapsed() < ShowAfterMs)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!done.load()) {
        window = std::make_unique<OpenProgressWindow>(fileName, &progress, parent);
        window->show();
        window->raise();
        window->activateWindow();
        while (!done.load())
            loop.exec();
        window->hide();
    }
    worker.join();
}

} // namespace lineo
