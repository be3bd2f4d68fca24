// The family-list window on the 50,000-person house: from OK to the first screen painted
// (build and layout), the view's share of it, a page down painted, a jump of the scroll bar,
// a new width, a find through the whole text, the peak memory, and the whole list printed into a
// PDF and into the print preview.
#include "familylistbenchhouse.h"

#include "db/connection/lineodatabase.h"
#include "familylist/familylistbuilder.h"
#include "familylist/ui/rospislayout.h"
#include "familylist/ui/rospisview.h"
#include "familylist/ui/tfrospis.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QPdfWriter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <memory>

using namespace lineo;
using namespace Qt::StringLiterals;

namespace {

const FamilyListRequest Request{1, bench::Generations, u"Дом"_s, u"Иван Петрович Рюрикович"_s};

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

bool openHouse(LineoDatabase &db, benchmark::State &state)
{
    db.setFileName(bench::houseFile());
    QString error;
    if (!db.open(&error)) {
        state.SkipWithError(qPrintable(error));
        return false;
    }
    return true;
}

void FirstScreen(benchmark::State &state)
{
    LineoDatabase db;
    if (!openHouse(db, state))
        return;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        auto window = std::make_unique<TFRospis>(&db, Request);
        window->resize(1200, 900);
        window->show();
        window->repaint();
        QApplication::processEvents();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
    state.counters["peak_MB"] = peakMegabytes();
}

// The view alone on the built document: reading the HTML, counting the lines, the first paint.
void ViewOnly(benchmark::State &state)
{
    LineoDatabase db;
    if (!openHouse(db, state))
        return;
    QElapsedTimer buildTimer;
    buildTimer.start();
    const QString html = *FamilyListBuilder(&db).build(Request);
    const double buildMs = double(buildTimer.nsecsElapsed()) / 1e6;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        RospisView view;
        view.setHtml(html);
        view.resize(1200, 860);
        view.show();
        view.viewport()->repaint();
        QApplication::processEvents();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
    state.counters["build_ms"] = buildMs;
    state.counters["html_chars"] = double(html.size());
}

void PrintPdf(benchmark::State &state)
{
    LineoDatabase db;
    if (!openHouse(db, state))
        return;
    RospisView view;
    view.setHtml(*FamilyListBuilder(&db).build(Request));
    int pages = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QPdfWriter writer(QDir::tempPath() + u"/lineo-bench-rospis.pdf"_s);
        pages = RospisLayout::print(view.document(), view.font(), &writer);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
    QFile::remove(QDir::tempPath() + u"/lineo-bench-rospis.pdf"_s);
    state.counters["pages"] = pages;
    state.counters["peak_MB"] = peakMegabytes();
}

// As the window's print preview shows it: every page painted before the first is shown.
void Preview(benchmark::State &state)
{
    LineoDatabase db;
    if (!openHouse(db, state))
        return;
    RospisView view;
    view.setHtml(*FamilyListBuilder(&db).build(Request));
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QPrinter printer(QPrinter::HighResolution);
        QPrintPreviewWidget preview(&printer);
        QObject::connect(&preview, &QPrintPreviewWidget::paintRequested, &preview,
                         [&](QPrinter *p) { RospisLayout::print(view.document(), view.font(), p); });
        preview.show();
        preview.updatePreview();
        QApplication::processEvents();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        state.counters["pages"] = preview.pageCount();
    }
    state.counters["peak_MB"] = peakMegabytes();
}

void PageDownAndFind(benchmark::State &state)
{
    LineoDatabase db;
    if (!openHouse(db, state))
        return;
    TFRospis window(&db, Request);
    window.resize(1200, 900);
    window.show();
    window.repaint();
    QApplication::processEvents();
    RospisView *view = window.WebBrowser1;
    double worstPage = 0;
    double totalPage = 0;
    int pages = 0;
    double findMs = 0;
    double worstJump = 0;
    double resizeMs = 0;
    for (auto _ : state) {
        // Scroll-bar jumps across the document: paragraphs never laid out before.
        for (int i = 1; i <= 20; ++i) {
            QElapsedTimer timer;
            timer.start();
            view->verticalScrollBar()->setValue(int(qint64(view->verticalScrollBar()->maximum()) * ((i * 7) % 20) / 20));
            view->viewport()->repaint();
            worstJump = std::max(worstJump, double(timer.nsecsElapsed()) / 1e6);
        }
        {
            QElapsedTimer timer;
            timer.start();
            window.resize(1000, 900);
            QApplication::processEvents();
            view->viewport()->repaint();
            resizeMs = double(timer.nsecsElapsed()) / 1e6;
            window.resize(1200, 900);
            QApplication::processEvents();
        }
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum() / 2);
        view->viewport()->repaint();
        for (int i = 0; i < 20; ++i) {
            QElapsedTimer timer;
            timer.start();
            QKeyEvent down(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
            QApplication::sendEvent(view, &down);
            view->viewport()->repaint();
            const double ms = double(timer.nsecsElapsed()) / 1e6;
            worstPage = std::max(worstPage, ms);
            totalPage += ms;
            ++pages;
        }
        // A text the document lacks: the whole text is searched, and once more after the wrap.
        view->moveToStart();
        QElapsedTimer timer;
        timer.start();
        window.find(u"Аннаx"_s, false, false);
        findMs = std::max(findMs, double(timer.nsecsElapsed()) / 1e6);
        state.SetIterationTime(findMs / 1e3);
    }
    state.counters["page_down_worst_ms"] = worstPage;
    state.counters["page_down_mean_ms"] = totalPage / std::max(pages, 1);
    state.counters["find_whole_text_ms"] = findMs;
    state.counters["jump_worst_ms"] = worstJump;
    state.counters["new_width_ms"] = resizeMs;
    state.counters["peak_MB"] = peakMegabytes();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::RegisterBenchmark("RospisWindow/FirstScreen", FirstScreen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
    benchmark::RegisterBenchmark("RospisWindow/ViewOnly", ViewOnly)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
    benchmark::RegisterBenchmark("RospisWindow/PageDownAndFind", PageDownAndFind)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
    benchmark::RegisterBenchmark("RospisWindow/PrintPdf", PrintPdf)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
    benchmark::RegisterBenchmark("RospisWindow/Preview", Preview)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
