// The report preview: pages, zoom, find with its hits, print to a PDF printer, save.

#include "report/reportengine.h"
#include "report/ui/lcareportpreview.h"
#include "report/ui/reportpreview.h"
#include "report/reportexport.h"

#include "support/widgetapplication.h"

#include <QAction>
#include <QPointer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace lineo::report;

namespace {

PreparedReport threePages()
{
    ReportTemplate t;
    t.name = u"Проба"_s;
    t.pageSize = QSizeF(300, 200);
    t.marginLeft = t.marginTop = t.marginRight = t.marginBottom = 10;
    ReportGroup g;
    g.source = u"T"_s;
    Band data;
    data.height = 60;
    ReportObject o;
    o.rect = QRectF(0, 0, 200, 18);
    o.memo = u"[T.\"Name\"]"_s;
    o.font = reportFont(10);
    data.objects.push_back(o);
    g.data = data;
    t.groups.push_back(g);
    MemorySource source({u"Name"_s});
    for (const QString &name : {u"Анна"_s, u"Борис"_s, u"Вера"_s, u"Глеб"_s, u"Анастасия"_s, u"Дарья"_s, u"Евгений"_s})
        source.addRow({name});
    ReportEngine engine(t);
    engine.setSource(u"T"_s, &source);
    return engine.prepare();
}

TEST(ReportPreview, PagesZoomAndFind)
{
    ReportPreview preview(threePages());
    preview.resize(600, 500);
    preview.show();
    ASSERT_EQ(preview.report().pageCount(), 3);
    EXPECT_EQ(preview.findChild<QLabel *>(u"PageLabel"_s)->text(), u"из 3"_s);
    EXPECT_FALSE(preview.findChild<QAction *>(u"PriorPage"_s)->isEnabled());
    preview.findChild<QAction *>(u"NextPage"_s)->trigger();
    EXPECT_EQ(preview.currentPage(), 1);
    preview.findChild<QAction *>(u"LastPage"_s)->trigger();
    EXPECT_EQ(preview.currentPage(), 2);
    EXPECT_EQ(preview.findChild<QSpinBox *>(u"PageBox"_s)->value(), 3);
    EXPECT_FALSE(preview.findChild<QAction *>(u"NextPage"_s)->isEnabled());
    preview.setPage(99);
    EXPECT_EQ(preview.currentPage(), 2);

    preview.setZoom(ReportPreview::Zoom::WholePage);
    const double whole = preview.scale();
    preview.setZoom(ReportPreview::Zoom::Percent, 200);
    EXPECT_GT(preview.scale(), whole);

    // "Ан" is on the first page twice (Анна) and once on the second (Анастасия).
    EXPECT_TRUE(preview.findNext(u"ан"_s));
    EXPECT_EQ(preview.hits().size(), 2u);
    EXPECT_EQ(preview.currentPage(), 0);
    EXPECT_TRUE(preview.findNext(u"ан"_s));
    EXPECT_EQ(preview.currentPage(), 1);
    EXPECT_TRUE(preview.findNext(u"ан"_s));
    EXPECT_EQ(preview.currentPage(), 0);   // round again
    EXPECT_FALSE(preview.findNext(u"Жорж"_s));

    auto *edit = preview.findChild<QLineEdit *>(u"FindEdit"_s);
    edit->setText(u"Евгений"_s);
    preview.findChild<QAction *>(u"FindNext"_s)->trigger();
    EXPECT_EQ(preview.currentPage(), 2);
    EXPECT_EQ(preview.findChild<QLabel *>(u"FindLabel"_s)->text(), u"1 из 1"_s);
    edit->setText(u"Жорж"_s);
    preview.findChild<QAction *>(u"FindNext"_s)->trigger();
    EXPECT_EQ(preview.findChild<QLabel *>(u"FindLabel"_s)->text(), u"Текст не найден"_s);
}

TEST(ReportPreview, PrintsAndSaves)
{
    ReportPreview preview(threePages());
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(u"printed.pdf"_s));
    EXPECT_EQ(preview.printTo(printer), 3);
    EXPECT_GT(QFile(dir.filePath(u"printed.pdf"_s)).size(), 100);
    for (const QString &ending : {u"pdf"_s, u"html"_s, u"txt"_s, u"rtf"_s, u"csv"_s}) {
        const QString file = dir.filePath(u"saved."_s + ending);
        EXPECT_TRUE(preview.saveTo(file).isEmpty()) << ending.toStdString();
        EXPECT_GT(QFile(file).size(), 10) << ending.toStdString();
    }
    QFile text(dir.filePath(u"saved.txt"_s));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    EXPECT_TRUE(text.readAll().startsWith("Анна\n\nБорис\n"));
    EXPECT_TRUE(preview.saveTo(dir.filePath(u"saved.doc"_s)).startsWith(u"Неизвестный формат файла"_s));
}

// The common-ancestor report opens at the whole page with the variables and rows given.
TEST(ReportPreview, CommonAncestorReport)
{
    lineo::LcaPersonEntry p1, p2;
    p1.code = 9;
    p1.name1 = u"Владимир"_s;
    p1.surname = u"Рюрикович"_s;
    p1.birthYear = 960;
    p2.code = 10;
    p2.name1 = u"Ярослав"_s;
    lineo::LcaResult result;
    result.outcome = lineo::LcaOutcome::Found;
    result.resultTable.push_back({1, u"Рюрик"_s, {}, {}, {}, 1, 830, 879, u"Рюриковичи"_s});
    result.pathTbl1.push_back({7, u"Святослав"_s});
    QWidget parent;
    QPointer<ReportPreview> preview = showLcaReport(&parent, p1, p2, result, u"Троюродные братья"_s);
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->zoom(), ReportPreview::Zoom::WholePage);
    const QString text = toText(preview->report());
    EXPECT_TRUE(text.contains(u"9\tВладимир  Рюрикович(960-?)\n"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"Троюродные братья\n"_s));
    EXPECT_TRUE(text.contains(u"1\t7\tСвятослав\n"_s));
    preview->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(preview.isNull());
}

} // namespace
