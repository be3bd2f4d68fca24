// Reports on the shipped database, offscreen: the printed card of a rich person (Алексей
// Михайлович: two marriages, sixteen children, uncles, brothers and sisters, events, a stored
// picture) prepared, and prepared up to its first page painted in the preview; the card of a man
// with 40 children of 8 marriages among a million persons; a report of about a hundred pages
// (rows with stretching texts) prepared, and written as PDF.
#include "card/cardreport.h"
#include "card/personcard.h"
#include "db/picture/imgdb.h"
#include "report/reportengine.h"
#include "report/reportexport.h"
#include "report/ui/reportpreview.h"

#include "benchpersons.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

using namespace lineo;
using namespace Qt::StringLiterals;

namespace {

constexpr qint64 RichPerson = 946;

LineoDatabase *shipped()
{
    static LineoDatabase *db = bench::openDatabase(QStringLiteral(LINEO_SHIPPED_DATABASE), u"cache-report"_s);
    return db;
}

void CardReportPrepare(benchmark::State &state)
{
    PersonCard card(shipped());
    card.load(RichPerson);
    const Picture picture = CardReport::firstPicture(card);
    int pages = 0;
    for (auto _ : state) {
        CardReport reports(card);
        pages = reports.prepare(picture).pageCount();
    }
    state.counters["pages"] = pages;
}

void CardReportFirstPageShown(benchmark::State &state)
{
    PersonCard card(shipped());
    card.load(RichPerson);
    const Picture picture = CardReport::firstPicture(card);
    for (auto _ : state) {
        CardReport reports(card);
        report::ReportPreview preview(reports.prepare(picture));
        preview.resize(900, 760);
        preview.show();
        const QPixmap shot = preview.grab();
        benchmark::DoNotOptimize(shot.cacheKey());
    }
}

// The man with 8 wives and 40 children among a million persons, of the file bench_card writes
// into the bench folder (skipped until it has been written).
void CardReportFortyChildren(benchmark::State &state)
{
    const QString file = bench::benchFolder() + u"/card-family-1000000-v1.mdb"_s;
    if (!QFile::exists(file)) {
        state.SkipWithError("run bench_card first: it writes card-family-1000000-v1.mdb");
        return;
    }
    static LineoDatabase *db = bench::openDatabase(file, u"cache-card-family"_s);
    PersonCard card(db);
    card.load(999900);
    int pages = 0;
    for (auto _ : state) {
        CardReport reports(card);
        pages = reports.prepare(CardReport::firstPicture(card)).pageCount();
    }
    state.counters["pages"] = pages;
}

// Rows of a name and a text of a few lines: about 100 pages.
report::ReportTemplate hundredPages()
{
    report::ReportTemplate t;
    t.name = u"Сто страниц"_s;
    report::Band footer;
    footer.height = 24;
    report::ReportObject counter;
    counter.rect = QRectF(0, 4, 718, 18);
    counter.memo = u"Страница [PAGE#] из [TOTALPAGES]"_s;
    counter.font = report::reportFont(10);
    counter.align = Qt::AlignRight | Qt::AlignVCenter;
    footer.objects.push_back(counter);
    t.pageFooter = footer;
    report::ReportGroup g;
    g.source = u"Rows"_s;
    report::Band row;
    row.height = 20;
    for (const auto &[x, w, memo] : {std::tuple{0.0, 40.0, u"[LINE#]"_s}, std::tuple{40.0, 200.0, u"[Rows.\"Name\"]"_s},
                                     std::tuple{240.0, 478.0, u"[Rows.\"Text\"]"_s}}) {
        report::ReportObject o;
        o.rect = QRectF(x, 0, w, 18);
        o.memo = memo;
        o.font = report::reportFont(10);
        o.stretch = true;
        o.frames = report::FrameBottom;
        row.objects.push_back(o);
    }
    g.data = row;
    t.groups.push_back(g);
    return t;
}

report::MemorySource hundredPagesRows()
{
    report::MemorySource rows({u"Name"_s, u"Text"_s});
    for (int i = 0; i < 5000; ++i)
        rows.addRow({u"Персона %1 Рюрикович"_s.arg(i),
                     u"Князь удельный, сын князя %1, правил %2 лет; погребён в соборе"_s.arg(i / 2).arg(i % 40)});
    return rows;
}

void HundredPagesPrepare(benchmark::State &state)
{
    const report::ReportTemplate t = hundredPages();
    report::MemorySource rows = hundredPagesRows();
    int pages = 0;
    for (auto _ : state) {
        report::ReportEngine engine(t);
        engine.setSource(u"Rows"_s, &rows);
        pages = engine.prepare().pageCount();
    }
    state.counters["pages"] = pages;
}

void HundredPagesPdf(benchmark::State &state)
{
    const report::ReportTemplate t = hundredPages();
    report::MemorySource rows = hundredPagesRows();
    report::ReportEngine engine(t);
    engine.setSource(u"Rows"_s, &rows);
    const report::PreparedReport prepared = engine.prepare();
    QTemporaryDir dir;
    for (auto _ : state)
        report::writePdf(prepared, dir.filePath(u"r.pdf"_s));
    state.counters["pages"] = prepared.pageCount();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ImgDB::setMessageHandler([](const QString &) {});
    benchmark::RegisterBenchmark("CardReportPrepare", CardReportPrepare)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("CardReportFirstPageShown", CardReportFirstPageShown)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("CardReportFortyChildren", CardReportFortyChildren)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("HundredPagesPrepare", HundredPagesPrepare)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("HundredPagesPdf", HundredPagesPdf)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
