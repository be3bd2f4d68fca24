// The search window on the person database at full size (1,000,000 persons written by the
// generator of lineo-cli synth, shared with the other benchmarks in $LINEO_BENCH_DIR): a
// surname-prefix search until its rows are in the grid's model, "show all" until its first
// rows are painted with the longest event-loop stall while the rest arrive, and a move to the
// next row until its preview picture is decoded. The window runs on the offscreen platform.
#include "search/ui/searchwindow.h"

#include "shell/datagrid.h"
#include "shell/mainoperations.h"
#include "db/connection/lineodatabase.h"
#include "db/picture/imgdb.h"
#include "gen/persongenerator.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include "benchpersons.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

using namespace lineo;
using namespace Qt::StringLiterals;

namespace {

using bench::Persons;
using bench::Seed;
using bench::benchFolder;
using bench::personFile;

LineoDatabase *database()
{
    static LineoDatabase *db = bench::openDatabase(personFile(), u"cache-search"_s);
    return db;
}

QString placeholderFolder()
{
    const QString dir = benchFolder() + u"/search-placeholder"_s;
    QDir().mkpath(dir);
    const QString file = dir + u"/NoImage1.jpg"_s;
    if (!QFile::exists(file)) {
        QImage image(174, 173, QImage::Format_RGB32);
        image.fill(Qt::lightGray);
        image.save(file, "JPG");
    }
    return dir;
}

std::unique_ptr<SearchWindow> window()
{
    auto w = std::make_unique<SearchWindow>(u"Поиск исторических персон"_s, nullptr, database());
    w->setPictureFolder(placeholderFolder());
    w->resize(1200, 800);
    w->show();
    QApplication::processEvents();
    return w;
}

bool runSearch(SearchWindow &w)
{
    bool done = false;
    QEventLoop loop;
    const auto c = QObject::connect(&w, &SearchWindow::searchFinished, &loop, [&] {
        done = true;
        loop.quit();
    });
    w.StartSearch();
    if (!done)
        loop.exec();
    QObject::disconnect(c);
    return done;
}

void SurnamePrefixSearch(benchmark::State &state)
{
    auto w = window();
    w->findChild<QLineEdit *>(u"edtSearchSurname"_s)->setText(u"Ро"_s);
    for (auto _ : state)
        if (!runSearch(*w))
            state.SkipWithError("search did not finish");
    state.counters["rows"] = w->result().recordCount();
}
BENCHMARK(SurnamePrefixSearch)->Unit(benchmark::kMillisecond)->Iterations(5);

// A given-name prefix typed with е where the names are written with ё (Фёдор, Семён, ...).
void GivenNamePrefixSearch(benchmark::State &state)
{
    auto w = window();
    w->findChild<QLineEdit *>(u"edtSearchName1"_s)->setText(u"Фе"_s);
    for (auto _ : state)
        if (!runSearch(*w))
            state.SkipWithError("search did not finish");
    state.counters["rows"] = w->result().recordCount();
}
BENCHMARK(GivenNamePrefixSearch)->Unit(benchmark::kMillisecond)->Iterations(5);

// A given name in all its forms: Иван, and Иоанн as the whole name or its first word.
void NameFormsSearch(benchmark::State &state)
{
    auto w = window();
    auto *forms = w->findChild<QCheckBox *>(u"NameFormsCheckBox"_s);
    if (!forms) {
        state.SkipWithError("no name-forms box");
        return;
    }
    forms->setChecked(true);
    w->findChild<QLineEdit *>(u"edtSearchName1"_s)->setText(u"Иван"_s);
    for (auto _ : state)
        if (!runSearch(*w))
            state.SkipWithError("search did not finish");
    state.counters["rows"] = w->result().recordCount();
    forms->setChecked(false);
}
BENCHMARK(NameFormsSearch)->Unit(benchmark::kMillisecond)->Iterations(5);

// "Show all" on the UI thread: from the answer to the question box until the first rows are in
// the grid's model (first_ms, goal 100 ms), the longest time the event loop went unserved
// while the rest arrived (stall_ms, goal about 50 ms: a 5 ms timer notes the gaps), and until
// the last row is in (total_ms). The question box is answered at once and its time left out.
void ShowAll(benchmark::State &state)
{
    auto w = window();
    QElapsedTimer clock;
    QTimer answer;
    answer.setInterval(0);
    QObject::connect(&answer, &QTimer::timeout, &answer, [&clock] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            clock.start();
            box->button(QMessageBox::Yes)->click();
        }
    });
    answer.start();
    qint64 longestStall = 0, firstRows = 0, total = 0;
    for (auto _ : state) {
        qint64 first = -1, last = 0;
        QTimer tick;
        tick.setInterval(5);
        QObject::connect(&tick, &QTimer::timeout, &tick, [&] {
            if (first >= 0)
                longestStall = std::max(longestStall, clock.elapsed() - last);
            last = clock.elapsed();
        });
        const auto c = QObject::connect(w->resultModel(), &QAbstractItemModel::modelReset, w.get(), [&] {
            if (first < 0 && w->resultModel()->rowCount() > 0) {
                w->grid()->viewport()->repaint();
                first = clock.elapsed();
                last = first;
            }
        });
        tick.start();
        if (!runSearch(*w))
            state.SkipWithError("search did not finish");
        total += clock.elapsed();
        firstRows += first;
        QObject::disconnect(c);
    }
    const double runs = double(state.iterations());
    state.counters["rows"] = w->result().recordCount();
    state.counters["first_ms"] = double(firstRows) / runs;
    state.counters["stall_ms"] = double(longestStall);
    state.counters["total_ms"] = double(total) / runs;
}
BENCHMARK(ShowAll)->Unit(benchmark::kMillisecond)->Iterations(3);

void RowMoveToPreview(benchmark::State &state)
{
    auto w = window();
    // Persons who have pictures: a walk over them decodes one each move.
    w->findChild<QLineEdit *>(u"edtSearchSurname"_s)->setText(u"Ро"_s);
    if (!runSearch(*w)) {
        state.SkipWithError("search did not finish");
        return;
    }
    Dataset &result = w->result();
    for (auto _ : state) {
        if (result.eof() || result.recNo() >= result.recordCount())
            result.first();
        else
            result.next();
        benchmark::DoNotOptimize(w->previewPicture().size());
    }
}
BENCHMARK(RowMoveToPreview)->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The search options the window remembers go to the bench folder, not the user's own.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(benchFolder() + u"/config"_s));
    QApplication app(argc, argv);
    ImgDB::setMessageHandler([](const QString &) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
