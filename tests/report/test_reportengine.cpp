// The report engine on small templates: the text export and the page count of each.

#include "report/reportengine.h"
#include "report/reporterror.h"
#include "report/reportexport.h"

#include "support/guiapplication.h"

#include <QFileInfo>
#include <QPainter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using namespace lineo::report;

namespace {

ReportObject text(double x, double y, double w, double h, const QString &memo, bool stretch = false)
{
    ReportObject o;
    o.rect = QRectF(x, y, w, h);
    o.memo = memo;
    o.font = reportFont(10);
    o.stretch = stretch;
    return o;
}

// A page of 300 by 200 pixels, margins 10, footer 20 with the page counter.
ReportTemplate smallPage()
{
    ReportTemplate t;
    t.name = u"Проба"_s;
    t.pageSize = QSizeF(300, 200);
    t.marginLeft = t.marginTop = t.marginRight = t.marginBottom = 10;
    t.pageFooter = band(20, {text(0, 0, 280, 18, u"Страница [PAGE#] из [TOTALPAGES]"_s)});
    t.pageFooter->objects[0].align = Qt::AlignRight | Qt::AlignTop;
    return t;
}

std::shared_ptr<MemorySource> names(int rows)
{
    auto s = std::make_shared<MemorySource>(QStringList{u"Name"_s, u"Year"_s});
    for (int i = 1; i <= rows; ++i)
        s->addRow({u"Имя %1"_s.arg(i), 1000 + i});
    return s;
}

struct Case
{
    const char *name;
    std::function<ReportTemplate()> make;
    int rows;                          // rows of the source "T"
    QString expected;                  // the text export
    int pages;
    std::function<void(ReportEngine &)> setup = {};
};

QString lorem(int words)
{
    QStringList w;
    for (int i = 0; i < words; ++i)
        w << u"слово%1"_s.arg(i);
    return w.join(u' ');
}

std::vector<Case> cases()
{
    std::vector<Case> list;
    list.push_back({"page counter on every page",
                    [] {
                        ReportTemplate t = smallPage();
                        ReportGroup g;
                        g.source = u"T"_s;
                        g.data = band(50, {text(0, 0, 200, 18, u"[T.\"Name\"] [T.\"Year\"]"_s)});
                        t.groups.push_back(g);
                        return t;
                    },
                    8,
                    u"Имя 1 1001\n\nИмя 2 1002\n\nИмя 3 1003\n\nСтраница 1 из 3\n\f\n"
                    "Имя 4 1004\n\nИмя 5 1005\n\nИмя 6 1006\n\nСтраница 2 из 3\n\f\n"
                    "Имя 7 1007\n\nИмя 8 1008\n\nСтраница 3 из 3\n"_s,
                    3});
    // The body holds 160 of 200 - 10 - 10 - 20: three bands of 50.
    list.push_back({"a band that does not fit moves to the next page whole",
                    [] {
                        ReportTemplate t = smallPage();
                        ReportGroup title;
                        title.data = band(110, {text(0, 0, 200, 18, u"Заголовок"_s)});
                        t.groups.push_back(title);
                        ReportGroup g;
                        g.source = u"T"_s;
                        g.data = band(60, {text(0, 0, 200, 18, u"[LINE#]. [T.\"Name\"]"_s), text(0, 40, 200, 18, u"низ"_s)});
                        t.groups.push_back(g);
                        return t;
                    },
                    2,
                    u"Заголовок\n\n1. Имя 1\nнизу\n"_s,
                    0});
    list.back().expected = u"Заголовок\n\nСтраница 1 из 2\n\f\n1. Имя 1\nниз\n\n2. Имя 2\nниз\n\nСтраница 2 из 2\n"_s;
    list.back().pages = 2;
    list.push_back({"a header only when its source has rows",
                    [] {
                        ReportTemplate t = smallPage();
                        ReportGroup g;
                        g.source = u"T"_s;
                        g.header = band(20, {text(0, 0, 200, 18, u"Список :"_s)});
                        g.data = band(20, {text(0, 0, 200, 18, u"[T.\"Name\"]"_s)});
                        g.footer = band(20, {text(0, 0, 200, 18, u"конец"_s)});
                        t.groups.push_back(g);
                        ReportGroup after;
                        after.data = band(20, {text(0, 0, 200, 18, u"После"_s)});
                        t.groups.push_back(after);
                        return t;
                    },
                    0, u"После\n\nСтраница 1 из 1\n"_s, 1});
    list.push_back({"a header and rows when there are rows",
                    list.back().make, 2, u"Список :\n\nИмя 1\n\nИмя 2\n\nконец\n\nПосле\n\nСтраница 1 из 1\n"_s, 1});
    list.push_back({"line numbers in a sub-report beside its heading",
                    [] {
                        ReportTemplate t = smallPage();
                        ReportGroup sub;
                        sub.source = u"T"_s;
                        sub.data = band(18, {text(0, 0, 30, 18, u"[LINE#]"_s), text(30, 0, 100, 18, u"[T.\"Name\"]"_s)});
                        ReportObject report;
                        report.kind = ObjectKind::SubReport;
                        report.rect = QRectF(0, 20, 140, 10);
                        report.subReport.push_back(sub);
                        ReportGroup g;
                        g.data = band(40, {text(0, 0, 140, 18, u"Путь"_s), report, text(150, 0, 100, 18, u"Справа"_s)});
                        t.groups.push_back(g);
                        ReportGroup after;
                        after.data = band(20, {text(0, 0, 200, 18, u"Дальше"_s)});
                        t.groups.push_back(after);
                        return t;
                    },
                    3, u"Путь\tСправа\n1\tИмя 1\n2\tИмя 2\n3\tИмя 3\n\nДальше\n\nСтраница 1 из 1\n"_s, 1});
    list.push_back({"a sub-report without rows keeps its heading",
                    list.back().make, 0, u"Путь\tСправа\n\nДальше\n\nСтраница 1 из 1\n"_s, 1});
    list.push_back({"the fill callback replaces a text",
                    [] {
                        ReportTemplate t = smallPage();
                        ReportGroup g;
                        g.source = u"T"_s;
                        ReportObject o = text(0, 0, 200, 18, u"[Child]"_s);
                        o.name = u"Memo1"_s;
                        g.data = band(20, {text(0, 0, 60, 18, u"Дети :"_s), o});
                        g.data->objects[1].rect.moveLeft(60);
                        t.groups.push_back(g);
                        return t;
                    },
                    2, u"Дети :\tНет 1\n\nДети :\tНет 2\n\nСтраница 1 из 1\n"_s, 1,
                    [](ReportEngine &engine) {
                        auto count = std::make_shared<int>(0);
                        engine.setOnEnterRect([count](FillObject &o) {
                            if (o.memo.value(0) == u"[Child]"_s)
                                o.memo = QStringList{u"Нет %1"_s.arg(++*count)};
                        });
                    }});
    list.push_back({"variables and check boxes",
                    [] {
                        ReportTemplate t = smallPage();
                        ReportObject box;
                        box.kind = ObjectKind::CheckBox;
                        box.rect = QRectF(100, 0, 14, 14);
                        box.memo = u"[Flag]"_s;
                        ReportObject box2 = box;
                        box2.rect.moveLeft(150);
                        box2.memo = u"[NoFlag]"_s;
                        ReportGroup g;
                        g.data = band(20, {text(0, 0, 100, 18, u"Код [Kod1]"_s), box, box2});
                        t.groups.push_back(g);
                        return t;
                    },
                    0, u"Код 42\t[x]\t[ ]\n\nСтраница 1 из 1\n"_s, 1,
                    [](ReportEngine &engine) {
                        engine.setVariable(u"Kod1"_s, u"42"_s);
                        engine.setVariable(u"Flag"_s, u"True"_s);
                        engine.setVariable(u"NoFlag"_s, u"False"_s);
                    }});
    return list;
}

class ReportEngineTest : public ::testing::TestWithParam<Case>
{
};

TEST_P(ReportEngineTest, TextAndPages)
{
    const Case &c = GetParam();
    const ReportTemplate t = c.make();
    auto source = names(c.rows);
    ReportEngine engine(t);
    engine.setSource(u"T"_s, source.get());
    if (c.setup)
        c.setup(engine);
    const PreparedReport report = engine.prepare();
    EXPECT_EQ(toText(report).toStdString(), c.expected.toStdString());
    EXPECT_EQ(report.pageCount(), c.pages);
}

INSTANTIATE_TEST_SUITE_P(Templates, ReportEngineTest, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case> &info) {
                             std::string name;
                             for (const char *p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// A stretching text longer than a page continues on the next pages, every line once.
TEST(ReportEngine, StretchingTextContinuesOnTheNextPages)
{
    ReportTemplate t = smallPage();
    ReportGroup g;
    g.data = band(20, {text(0, 0, 280, 18, lorem(200), true)});
    t.groups.push_back(g);
    ReportGroup after;
    after.data = band(20, {text(0, 0, 200, 18, u"Конец"_s)});
    t.groups.push_back(after);
    ReportEngine engine(t);
    const PreparedReport report = engine.prepare();
    ASSERT_GE(report.pageCount(), 3);
    QStringList words;
    for (const PreparedPage &page : report.pages)
        for (const PreparedObject &o : page.objects) {
            EXPECT_LE(o.rect.bottom(), 200 - 10 + 0.5) << o.text().toStdString();
            if (!o.text().startsWith(u"Страница"_s) && o.text() != u"Конец"_s)
                words += o.text().split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts);
        }
    EXPECT_EQ(words.join(u' '), lorem(200));
    // The footer counts every page.
    const QString last = toText(report);
    EXPECT_TRUE(last.endsWith(u"Конец\n\nСтраница %1 из %1\n"_s.arg(report.pageCount()))) << last.toStdString();
}

// Objects below a stretched text move down with it; the band grows.
TEST(ReportEngine, ObjectsBelowAStretchedTextMoveDown)
{
    ReportTemplate t = smallPage();
    ReportGroup g;
    g.data = band(40, {text(0, 0, 100, 18, lorem(12), true), text(0, 20, 100, 18, u"Под"_s), text(120, 0, 100, 18, u"Рядом"_s)});
    t.groups.push_back(g);
    ReportEngine engine(t);
    const PreparedReport report = engine.prepare();
    ASSERT_EQ(report.pageCount(), 1);
    const auto &objects = report.pages[0].objects;
    ASSERT_GE(objects.size(), 3u);
    EXPECT_GT(objects[0].rect.height(), 18);
    EXPECT_GE(objects[1].rect.top(), objects[0].rect.bottom() + 1);
    EXPECT_DOUBLE_EQ(objects[2].rect.top(), objects[0].rect.top());
}

// A picture taller than a page is cut at the page's end rather than moved on for ever; the
// page header repeats on every page.
TEST(ReportEngine, AnObjectTallerThanAPageIsCut)
{
    ReportTemplate t = smallPage();
    t.pageHeader = band(20, {text(0, 0, 200, 18, u"Шапка"_s)});
    ReportObject picture;
    picture.kind = ObjectKind::Picture;
    picture.rect = QRectF(0, 0, 100, 500);
    picture.frames = FrameAll;
    ReportGroup g;
    g.data = band(500, {picture});
    t.groups.push_back(g);
    ReportGroup after;
    after.data = band(20, {text(0, 0, 200, 18, u"После"_s)});
    t.groups.push_back(after);
    ReportEngine engine(t);
    const PreparedReport report = engine.prepare();
    ASSERT_LE(report.pageCount(), 2);
    for (const PreparedPage &page : report.pages)
        for (const PreparedObject &o : page.objects)
            EXPECT_LE(o.rect.bottom(), 200 - 10 + 0.5);
    EXPECT_EQ(toText(report), u"Шапка\n\nСтраница 1 из 2\n\f\nШапка\n\nПосле\n\nСтраница 2 из 2\n"_s);
}

TEST(ReportEngine, UnknownSourceOrVariableIsAnError)
{
    for (const QString &memo : {u"[Nowhere.\"Name\"]"_s, u"[Nothing]"_s}) {
        ReportTemplate t = smallPage();
        ReportGroup g;
        g.data = band(20, {text(0, 0, 100, 18, memo)});
        t.groups.push_back(g);
        ReportEngine engine(t);
        EXPECT_THROW(engine.prepare(), ReportError) << memo.toStdString();
    }
}

// Rich text keeps its formatting and grows over pages.
TEST(ReportEngine, RichTextGrowsOverPages)
{
    QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 {\\b Bold} start\\par ";
    for (int i = 0; i < 60; ++i)
        rtf += "line " + QByteArray::number(i) + "\\par ";
    rtf += "}";
    auto source = std::make_shared<MemorySource>(QStringList{u"Add_Info"_s});
    source->addRow({rtf});
    ReportTemplate t = smallPage();
    ReportGroup g;
    g.source = u"Notes"_s;
    ReportObject rich;
    rich.kind = ObjectKind::RichText;
    rich.rect = QRectF(0, 0, 280, 20);
    rich.memo = u"[Notes.\"Add_Info\"]"_s;
    rich.font = reportFont(10);
    rich.stretch = true;
    g.data = band(20, {rich});
    g.data->allowSplit = true;
    t.groups.push_back(g);
    ReportEngine engine(t);
    engine.setSource(u"Notes"_s, source.get());
    const PreparedReport report = engine.prepare();
    ASSERT_GE(report.pageCount(), 5);
    const QString all = toText(report);
    EXPECT_TRUE(all.startsWith(u"Bold start\nline 0\n"_s)) << all.toStdString();
    for (int i = 0; i < 60; ++i)
        EXPECT_EQ(all.count(u"line %1\n"_s.arg(i)), 1) << i;
    const PreparedObject &first = report.pages[0].objects[0];
    ASSERT_TRUE(first.content && first.content->document);
    EXPECT_TRUE(first.content->document->begin().begin().fragment().charFormat().font().bold());
}

// Every format writes the same texts; the page draws on an image.
TEST(ReportEngine, ExportsAndRendering)
{
    ReportTemplate t = smallPage();
    ReportGroup g;
    g.source = u"T"_s;
    g.data = band(20, {text(0, 0, 100, 18, u"[T.\"Name\"]"_s), text(100, 0, 100, 18, u"[T.\"Year\"]"_s)});
    g.data->objects[0].font.setBold(true);
    t.groups.push_back(g);
    auto source = names(2);
    ReportEngine engine(t);
    engine.setSource(u"T"_s, source.get());
    const PreparedReport report = engine.prepare();

    const QString html = toHtml(report);
    EXPECT_TRUE(html.contains(u">Имя 2</div>"_s)) << html.toStdString();
    EXPECT_TRUE(html.contains(u"font-weight:bold"_s));
    const QByteArray rtf = toRtf(report);
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1251"));
    EXPECT_TRUE(rtf.contains("{\\b\\cf1\\fs20 \\'c8\\'ec\\'ff 1}\\tab {\\cf1\\fs20 1001}\\par")) << rtf.toStdString();
    const QByteArray csv = toCsv(report);
    EXPECT_TRUE(csv.startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(QString::fromUtf8(csv.mid(3)), u"Имя 1;1001\r\nИмя 2;1002\r\nСтраница 1 из 1\r\n"_s);

    const QImage image = renderPage(report, 0, 96);
    EXPECT_EQ(image.size(), QSize(300, 200));
    int dark = 0;
    for (int y = 10; y < 30; ++y)
        for (int x = 10; x < 110; ++x)
            dark += qGray(image.pixel(x, y)) < 128;
    EXPECT_GT(dark, 20);

    QTemporaryDir dir;
    for (const char *ending : {"pdf", "html", "txt", "rtf", "csv"}) {
        const QString file = dir.filePath(u"r."_s + QLatin1StringView(ending));
        const auto format = exportFormatOf(file);
        ASSERT_TRUE(format.has_value()) << ending;
        writeReport(report, *format, file);
        EXPECT_GT(QFileInfo(file).size(), 20) << ending;
    }
    QFile pdf(dir.filePath(u"r.pdf"_s));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
    EXPECT_FALSE(exportFormatOf(u"r.doc"_s).has_value());
    EXPECT_THROW(writeReport(report, ExportFormat::Text, dir.filePath(u"no/such/folder/r.txt"_s)), ReportError);
}

} // namespace
