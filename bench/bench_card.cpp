// The person card on the person database at full size, offscreen: the card created and its
// page "Персона" painted; each relatives page selected and painted (its statements read
// afresh, the cousins' four-block union among them); the same for a man with 40 children of 8
// marriages; a walk of 1,000 cards (open, every page, close) with the memory it leaves; the
// preview of a 5 MB JPEG.
//
// The generated million ($LINEO_BENCH_DIR, shared with the other benchmarks) has at most 19
// children and 3 marriages a person, so the large family lives in a file of its own: a million
// persons in plain families around one man with 8 wives and 40 children, his parents, brothers,
// uncles and cousins. It is written once into the same folder, as is the file of the JPEG.
#include "card/cardstatements.h"
#include "card/ui/tfhanketa.h"

#include "db/connection/lineodatabase.h"
#include "db/dataset/dataset.h"
#include "db/jetwriter/lineofilebuilder.h"
#include "db/picture/imgdb.h"
#include "db/workingcopy/workingcopy.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QTimer>

#include "benchpersons.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

using namespace lineo;
using namespace Qt::StringLiterals;

namespace {

using bench::benchFolder;
using bench::openDatabase;
using bench::personFile;


LineoDatabase *generated()
{
    static LineoDatabase *db = openDatabase(personFile(), u"cache-card"_s);
    return db;
}

qint64 scalar(LineoDatabase *db, const char *sql)
{
    sqlite3 *handle = db->workingCopy()->handle();
    sqlite3_stmt *s = nullptr;
    qint64 v = -1;
    if (sqlite3_prepare_v2(handle, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
        v = sqlite3_column_int64(s, 0);
    else
        std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(handle));
    sqlite3_finalize(s);
    return v;
}

// A man of the generated data with both pairs of grandparents, two marriages or more,
// children, events, a note and pictures: every page has rows.
qint64 richPerson()
{
    static const qint64 id = [] {
        const qint64 v = scalar(generated(),
                                "SELECT n.Name_ID FROM Names01 n "
                                "JOIN Names01 f ON f.Name_ID = n.Father_ID JOIN Names01 m ON m.Name_ID = n.Mother_ID "
                                "WHERE f.Father_ID BETWEEN 1 AND 1000000 AND f.Mother_ID BETWEEN 1 AND 1000000 "
                                "AND m.Father_ID BETWEEN 1 AND 1000000 AND m.Mother_ID BETWEEN 1 AND 1000000 "
                                "AND (SELECT count(*) FROM Spouses s WHERE s.Own_ID = n.Name_ID) >= 2 "
                                "AND (SELECT count(*) FROM Names01 c WHERE c.Father_ID = n.Name_ID) >= 3 "
                                "AND EXISTS (SELECT 1 FROM Events e WHERE e.Name_ID_1 = n.Name_ID) "
                                "AND EXISTS (SELECT 1 FROM Names_AddInfo a WHERE a.Name_ID = n.Name_ID) "
                                "AND n.Name_ID > 500000 LIMIT 1");
        if (v <= 0) {
            std::fputs("no suitable person in the generated data\n", stderr);
            std::abort();
        }
        return v;
    }();
    return id;
}

// --- The large family ------------------------------------------------------------------------

constexpr int FamilyPersons = 1000000;
constexpr int FamilyFileVersion = 1;
constexpr qint64 BigMan = 999900;

QString familyFile()
{
    static const QString path = [] {
        const QString p = benchFolder() + u"/card-family-%1-v%2.mdb"_s.arg(FamilyPersons).arg(FamilyFileVersion);
        if (QFile::exists(p))
            return p;
        const QString tmp = p + u".part"_s;
        LineoFileBuilder b(tmp);
        const auto person = [&b](qint64 id, const QVariant &father, const QVariant &mother, const QString &name, int sex,
                                 int year) {
            b.addRow(u"Names01"_s, QVariantMap{{u"Name_ID"_s, id}, {u"Father_ID"_s, father}, {u"Mother_ID"_s, mother},
                                               {u"Name1"_s, name}, {u"Name2"_s, u"Иванович"_s},
                                               {u"Surname"_s, u"Петров"_s}, {u"Sex"_s, sex}, {u"Dinasty"_s, 1},
                                               {u"Birth_Year"_s, year}, {u"Death_Year"_s, year + 60}});
        };
        const auto marriage = [&b](qint64 own, qint64 spouse, int year) {
            b.addRow(u"Spouses"_s, QVariantMap{{u"Own_ID"_s, own}, {u"Spouse_ID"_s, spouse}, {u"Start_Year"_s, year},
                                               {u"Place"_s, u"Москва"_s}});
        };
        const QVariant none;
        // Plain families of ten: a father, a mother, eight children.
        for (qint64 id = 1; id < 999860; ++id) {
            const qint64 base = id - id % 10;
            switch (id % 10) {
            case 1: person(id, none, none, u"Отец"_s, 1, 1500); break;
            case 2:
                person(id, none, none, u"Мать"_s, 2, 1502);
                marriage(id - 1, id, 1520);
                break;
            default: person(id, base + 1, base + 2, u"Дитя"_s, int(1 + id % 2), 1525); break;
            }
        }
        // The man's grandparents, his father's brothers and their children, his parents,
        // brothers and sisters, wives and children.
        person(999860, none, none, u"Дед"_s, 1, 1400);
        person(999861, none, none, u"Бабка"_s, 2, 1402);
        person(999862, none, none, u"Дед по матери"_s, 1, 1400);
        person(999863, none, none, u"Бабка по матери"_s, 2, 1404);
        for (qint64 id = 999864; id < 999868; ++id)
            person(id, 999860, 999861, u"Дядя"_s, 1, 1425);
        for (qint64 id = 999868; id < 999880; ++id)
            person(id, 999864 + (id - 999868) % 4, none, u"Двоюродный"_s, 1, 1450);
        person(999880, 999860, 999861, u"Отец"_s, 1, 1420);
        person(999881, 999862, 999863, u"Мать"_s, 2, 1425);
        for (qint64 id = 999882; id < 999890; ++id)
            person(id, 999880, 999881, u"Брат"_s, 1, 1445);
        for (qint64 id = 999890; id < BigMan; ++id)
            person(id, none, none, u"Прочий"_s, 1, 1450);
        person(BigMan, 999880, 999881, u"Многодетный"_s, 1, 1440);
        for (int w = 0; w < 8; ++w) {
            person(BigMan + 1 + w, none, none, u"Жена"_s, 2, 1445 + w);
            marriage(BigMan, BigMan + 1 + w, 1460 + 3 * w);
        }
        for (int c = 0; c < 40; ++c)
            person(BigMan + 10 + c, BigMan, BigMan + 1 + c / 5, u"Сын"_s, 1, 1461 + c);
        for (qint64 id = BigMan + 50; id <= FamilyPersons; ++id)
            person(id, none, none, u"Прочий"_s, 1, 1500);
        for (int e = 0; e < 12; ++e)
            b.addRow(u"Events"_s, QVariantMap{{u"Event_ID"_s, e + 1}, {u"Name_ID_1"_s, BigMan}, {u"Event_Type"_s, 1 + e % 3},
                                              {u"Start_Year"_s, 1460 + e}, {u"Place_ID"_s, 1 + e % 2}});
        b.addRow(u"ClassEvents"_s, QVariantList{1, u"Поход"_s, u"Поход"_s});
        b.addRow(u"ClassEvents"_s, QVariantList{2, u"Посольство"_s, u"Посольство"_s});
        b.addRow(u"ClassEvents"_s, QVariantList{3, u"Правление"_s, u"Правление"_s});
        b.addRow(u"Events_Place"_s, QVariantList{none, u"Москва"_s});
        b.addRow(u"Events_Place"_s, QVariantList{none, u"Тверь"_s});
        b.addRow(u"Dynasty"_s, QVariantList{0, none, none});
        b.addRow(u"Dynasty"_s, QVariantList{1, u"Петровы"_s, u"Петровы"_s});
        QString error;
        if (!b.finish(&error) || !QFile::rename(tmp, p)) {
            std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(p), qPrintable(error));
            std::abort();
        }
        return p;
    }();
    return path;
}

LineoDatabase *family()
{
    static LineoDatabase *db = openDatabase(familyFile(), u"cache-card-family"_s);
    return db;
}

// --- The 5 MB JPEG ---------------------------------------------------------------------------

QString jpegFile()
{
    static const QString path = [] {
        const QString p = benchFolder() + u"/card-jpeg-v2.mdb"_s;
        if (QFile::exists(p))
            return p;
        // A photograph-like picture: smooth colours with grain, 4000 × 3000.
        QImage image(4000, 3000, QImage::Format_RGB32);
        QRandomGenerator rng(7);
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const int grain = int(rng.bounded(48)) - 24;
                line[x] = qRgb(std::clamp(x / 16 + grain, 0, 255), std::clamp(y / 12 + grain, 0, 255),
                               std::clamp((x + y) / 28 + grain, 0, 255));
            }
        }
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPG", 90);
        std::fprintf(stderr, "JPEG of %.1f MB\n", double(bytes.size()) / 1e6);
        const QString tmp = p + u".part"_s;
        LineoFileBuilder b(tmp);
        b.addRow(u"Names01"_s, QVariantMap{{u"Name_ID"_s, 1}, {u"Name1"_s, u"Портрет"_s}, {u"Sex"_s, 1}, {u"Pr_Foto"_s, 1}});
        b.addRow(u"Fotos"_s, QVariantList{QVariant(), 1, 1, u"Портрет"_s, bytes});
        QString error;
        if (!b.finish(&error) || !QFile::rename(tmp, p)) {
            std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(p), qPrintable(error));
            std::abort();
        }
        return p;
    }();
    return path;
}

QString placeholderFolder()
{
    const QString dir = benchFolder() + u"/card-placeholder"_s;
    QDir().mkpath(dir);
    const QString file = dir + u"/NoImage2.bmp"_s;
    if (!QFile::exists(file)) {
        QImage image(173, 173, QImage::Format_RGB32);
        image.fill(Qt::lightGray);
        image.save(file, "BMP");
    }
    return dir;
}

// --- The card --------------------------------------------------------------------------------

std::unique_ptr<TFHAnketa> openCard(qint64 code, LineoDatabase *db)
{
    auto card = std::make_unique<TFHAnketa>(code, nullptr, db);
    card->setPictureFolder(placeholderFolder());
    card->resize(1020, 680);
    card->show();
    card->FormActivate();
    return card;
}

// Paints the whole window, as the screen would.
void paint(QWidget &w)
{
    QImage target(w.size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&target);
    w.render(&painter);
}

void CardCreatedAndPersonPagePainted(benchmark::State &state, LineoDatabase *(*db)(), qint64 (*code)())
{
    LineoDatabase *database = db();
    const qint64 person = code();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        auto card = openCard(person, database);
        paint(*card);
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        card.reset();
    }
}

void PagePainted(benchmark::State &state, LineoDatabase *(*db)(), qint64 (*code)(), int page)
{
    auto card = openCard(code(), db());
    int rows = 0;
    for (auto _ : state) {
        card->pages()->setCurrentIndex(TFHAnketa::PersonPage);
        QElapsedTimer clock;
        clock.start();
        card->pages()->setCurrentIndex(page);
        paint(*card);
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
    PersonCard &p = card->card();
    switch (page) {
    case TFHAnketa::ParentsPage: rows = p.FBrothersQuery().recordCount() + p.MBrothersQuery().recordCount(); break;
    case TFHAnketa::SpousesPage: rows = p.SpouseQuery().recordCount() + p.ChildrenQuery().recordCount(); break;
    case TFHAnketa::SiblingsPage: rows = p.RodnyeQuery().recordCount() + p.DvourQuery().recordCount(); break;
    case TFHAnketa::EventsPage: rows = p.EventsQuery().recordCount(); break;
    default: break;
    }
    state.counters["rows"] = rows;
}

qint64 bigMan()
{
    return BigMan;
}

// Resident memory of the process, in KB: all of it, or only the anonymous part (the heap and
// the like, without the pages of the memory-mapped working copy that the walk reads in).
long rssKb(const char *field = "VmRSS:")
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t length = std::strlen(field);
    while (std::getline(status, line))
        if (line.compare(0, length, field) == 0)
            return std::stol(line.substr(length));
    return -1;
}

// 1,000,000 persons have 1,000,000 codes: the walk takes 1,000 of them, a person of every
// thousandth code, opens the card, shows every page that reads (1 to 4, the notes), closes.
void WalkThousandCards(benchmark::State &state)
{
    LineoDatabase *db = generated();
    long after50 = 0, after1000 = 0, anon50 = 0, anon1000 = 0;
    // A person of unset sex warns when the card closes: the box is answered at once.
    int warnings = 0;
    QTimer answer;
    answer.setInterval(0);
    QObject::connect(&answer, &QTimer::timeout, &answer, [&warnings] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            ++warnings;
            box->done(QMessageBox::Ok);
        }
    });
    answer.start();
    for (auto _ : state) {
        for (int k = 0; k < 1000; ++k) {
            auto card = openCard(qint64(k) * 997 + 1, db);
            for (int page : {1, 2, 3, 4, 7})
                card->pages()->setCurrentIndex(page);
            paint(*card);
            card->close();
            card.reset();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
            if (k == 49) {
                after50 = rssKb();
                anon50 = rssKb("RssAnon:");
            }
        }
        after1000 = rssKb();
        anon1000 = rssKb("RssAnon:");
    }
    state.counters["rss_after_50_MB"] = double(after50) / 1024.0;
    state.counters["rss_after_1000_MB"] = double(after1000) / 1024.0;
    state.counters["anon_after_50_MB"] = double(anon50) / 1024.0;
    state.counters["anon_after_1000_MB"] = double(anon1000) / 1024.0;
    state.counters["anon_growth_per_card_KB"] = double(anon1000 - anon50) / 950.0;
    state.counters["warnings"] = warnings;
}

// The maternal uncles of a person whose mother's father code is 1000001 (37,240 persons of the
// generated data): the sibling statement with the bound on the parent codes, and without it,
// which lists every person whose father code is 1000001.
void MaternalUnclesOfAFatherCodeAbove1000000(benchmark::State &state, bool bounded)
{
    LineoDatabase *db = generated();
    static const qint64 mother = scalar(db, "SELECT m.Name_ID FROM Names01 m WHERE m.Father_ID = 1000001 "
                                            "AND EXISTS (SELECT 1 FROM Names01 c WHERE c.Mother_ID = m.Name_ID) LIMIT 1");
    QString sql = CardStatements::siblingsOf();
    if (!bounded)
        sql.replace(u"(n2.father_id <= 1000000) and "_s, QString()).replace(u"(n2.mother_id <= 1000000) and "_s, QString());
    int rows = 0;
    for (auto _ : state) {
        Dataset uncles(db);
        uncles.setSql(sql);
        uncles.setParam(u"name_id"_s, mother);
        uncles.open();
        rows = uncles.recordCount();
    }
    state.counters["rows"] = rows;
}

void JpegPreview(benchmark::State &state)
{
    static LineoDatabase *db = openDatabase(jpegFile(), u"cache-card-jpeg"_s);
    auto card = openCard(1, db);
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        card->PrevImgFromBase();
        paint(*card);
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
    state.counters["bytes"] = double(card->foto().toByteArray().size());
}

void registerBenchmarks()
{
    const auto generatedCode = [] { return richPerson(); };
    using Db = LineoDatabase *(*)();
    using Code = qint64 (*)();
    const Db gen = generated;
    const Db fam = family;
    const Code rich = +generatedCode;
    const Code big = bigMan;
    benchmark::RegisterBenchmark("CardCreatedAndPersonPagePainted", CardCreatedAndPersonPagePainted, gen, rich)
        ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);
    const std::pair<const char *, int> pages[] = {
        {"ParentsPagePainted", TFHAnketa::ParentsPage}, {"SpousesPagePainted", TFHAnketa::SpousesPage},
        {"SiblingsPagePainted", TFHAnketa::SiblingsPage}, {"EventsPagePainted", TFHAnketa::EventsPage}};
    for (const auto &[name, page] : pages)
        benchmark::RegisterBenchmark(name, PagePainted, gen, rich, page)
            ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);
    benchmark::RegisterBenchmark("BigFamily/CardCreatedAndPersonPagePainted", CardCreatedAndPersonPagePainted, fam, big)
        ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);
    for (const auto &[name, page] : pages)
        benchmark::RegisterBenchmark((std::string("BigFamily/") + name).c_str(), PagePainted, fam, big, page)
            ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);
    benchmark::RegisterBenchmark("MaternalUncles/Bounded", MaternalUnclesOfAFatherCodeAbove1000000, true)
        ->Unit(benchmark::kMillisecond)->Iterations(20);
    benchmark::RegisterBenchmark("MaternalUncles/WithoutTheBound", MaternalUnclesOfAFatherCodeAbove1000000, false)
        ->Unit(benchmark::kMillisecond)->Iterations(5);
    benchmark::RegisterBenchmark("WalkThousandCards", WalkThousandCards)->Unit(benchmark::kSecond)->Iterations(1);
    benchmark::RegisterBenchmark("JpegPreview5MB", JpegPreview)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ImgDB::setMessageHandler([](const QString &) {});
    registerBenchmarks();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
