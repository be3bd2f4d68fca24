// The family-list document as the list window reads it, and the view that lays out only
// what is on the screen: text and links as a browser shows them, clicks, anchors, find,
// selection, wrapping and printing.
#include "familylisthouse.h"
#include "familylist/ui/rospisdocument.h"
#include "familylist/ui/rospislayout.h"
#include "familylist/ui/rospisview.h"
#include "support/fixturedatabase.h"
#include "support/widgetapplication.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QPdfWriter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

// Readable texts in failure messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

using namespace lineo;
using namespace lineo::test;
using namespace Qt::StringLiterals;

namespace {

TEST(RospisDocument, ReadsTheHtmlAsABrowserShowsIt)
{
    struct Case
    {
        QString html;
        QString plain;
    };
    const Case cases[] = {
        {u"a  b\r\n c"_s, u"a b c"_s},
        {u"<b>x</b>  y"_s, u"x y"_s},
        {u"a<br>\r\n b"_s, u"a\nb"_s},
        {u"<p>a<br></p>b"_s, u"a\nb"_s},          // a line break ending a paragraph adds no line
        {u"a<br><br>b"_s, u"a\n\nb"_s},
        {u"<p><p> <p>a"_s, u"a"_s},               // empty paragraphs leave nothing
        {u"&lt;&amp;&gt; &#1046;&#x416; &bogus; & x"_s, u"<&> ЖЖ &bogus; & x"_s},
        {u"<head><title>T</title></head><body>x</body>"_s, u"x"_s},
        {u"a<!-- <b>c</b> -->b"_s, u"ab"_s},
        {u"1 < 2 <3"_s, u"1 < 2 <3"_s},
        {u"<LI>a<LI> b"_s, u"a\nb"_s},
        {u"<FONT color=red>r</font><span>s</span>"_s, u"rs"_s},
        {u"a&nbsp;&nbsp;b"_s, u"a  b"_s},
        {u"<a href=\"x>y\">t</a>"_s, u"t"_s},      // a quoted '>' does not end the tag
        {u"unclosed <b"_s, u"unclosed"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.html.toStdString());
        EXPECT_EQ(RospisDocument::fromHtml(c.html).toPlainText(), c.plain);
    }
}

TEST(RospisDocument, ParagraphsRunsAndLinksOfTheEnginesShape)
{
    const RospisDocument doc = RospisDocument::fromHtml(
        u"<body>\r\n<b>Поколение I  </b>    (Династия:  Дом)<p>\r\n<b> 1. <a href=1>Иван</a></b><br>\r\n"
        "<LI>Отец: <a href=10>Василий</a><br>\r\n<p><b>Поколение II</b><p>\r\n<a name=\"n2\"></a>конец</body>"_s);
    ASSERT_EQ(doc.blockCount(), 5);
    const QStringList texts = {u"Поколение I (Династия: Дом)"_s, u"1. Иван"_s, u"Отец: Василий"_s,
                               u"Поколение II"_s, u"конец"_s};
    for (int b = 0; b < doc.blockCount(); ++b)
        EXPECT_EQ(doc.blockText(b).toString(), texts[b]);
    // A paragraph's margins, none for a list item.
    EXPECT_EQ(doc.blocks()[1].topMargin, 12);
    EXPECT_EQ(doc.blocks()[2].topMargin, 0);
    EXPECT_EQ(doc.blocks()[2].bottomMargin, 0);
    EXPECT_FALSE(doc.blocks()[2].bullet);   // an item outside a list has no bullet
    EXPECT_EQ(RospisLayout::gapBefore(doc, 2, 1.0), 12);   // the paragraph's bottom margin
    EXPECT_EQ(RospisLayout::gapBefore(doc, 3, 1.0), 12);

    const QString &text = doc.text();
    const auto at = [&](const QString &what) { return int(text.indexOf(what)); };
    EXPECT_TRUE(doc.runAt(at(u"Поколение I"_s)).style & RospisDocument::Bold);
    EXPECT_FALSE(doc.runAt(at(u"(Династия"_s)).style & RospisDocument::Bold);
    EXPECT_EQ(doc.linkAt(at(u"Иван"_s)), u"1"_s);
    EXPECT_EQ(doc.linkAt(at(u"Иван"_s) + 3), u"1"_s);
    EXPECT_TRUE(doc.linkAt(at(u"Отец"_s)).isEmpty());
    EXPECT_TRUE(doc.linkAt(at(u"Василий"_s) - 1).isEmpty());   // the blank before a link is not in it
    EXPECT_EQ(doc.linkAt(at(u"Василий"_s)), u"10"_s);
    EXPECT_EQ(doc.linkCount(), 2);
    EXPECT_EQ(doc.anchorPosition(u"n2"_s), at(u"конец"_s));
    EXPECT_EQ(doc.anchorPosition(u"нет"_s), -1);
}

TEST(RospisDocument, FindsWithinParagraphsForwardAndBackward)
{
    const RospisDocument doc = RospisDocument::fromHtml(u"Сын<p>ын сын<br>Сы&nbsp;н"_s);
    const QString &text = doc.text();
    EXPECT_EQ(doc.find(u"сын"_s, 0, false, Qt::CaseSensitive), text.indexOf(u"сын"_s));
    EXPECT_EQ(doc.find(u"сын"_s, 0, false, Qt::CaseInsensitive), 0);
    EXPECT_EQ(doc.find(u"Сын"_s, 1, false, Qt::CaseSensitive), -1);
    EXPECT_EQ(doc.find(u"нын"_s, 0, false, Qt::CaseInsensitive), -1);   // not across paragraphs
    EXPECT_EQ(doc.find(u"сы н"_s, 0, false, Qt::CaseInsensitive), text.indexOf(u"Сы"_s, 1));   // no-break space
    EXPECT_EQ(doc.find(u"сын"_s, int(text.size()), true, Qt::CaseInsensitive), text.indexOf(u"сын"_s));
    EXPECT_EQ(doc.find(u"сын"_s, text.indexOf(u"сын"_s), true, Qt::CaseInsensitive), 0);
    EXPECT_EQ(doc.find(u"сын"_s, 0, true, Qt::CaseInsensitive), -1);
    EXPECT_EQ(doc.find(QString(), 0, false, Qt::CaseInsensitive), -1);
}

// Tag soup of the pieces the reader knows, cut anywhere: the paragraphs and runs stay in order
// and inside the text whatever comes.
TEST(RospisDocument, TagSoupKeepsParagraphsAndRunsInOrder)
{
    const QStringList pieces = {u"<p>"_s, u"</p>"_s, u"<br>"_s, u"<b>"_s, u"</b>"_s, u"<a href=7>"_s,
                                u"<a name=x>"_s, u"</a>"_s, u"<LI>"_s, u"<ul>"_s, u"</ul>"_s, u" "_s,
                                u"\r\n"_s, u"&amp;"_s, u"&#"_s, u"<"_s, u">"_s, u"\""_s, u"<!--"_s,
                                u"-->"_s, u"<title>"_s, u"текст"_s, u"&nbsp;"_s, u"<i>"_s, u"<h2>"_s};
    std::uint32_t seed = 17;
    const auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (int round = 0; round < 300; ++round) {
        QString html;
        const int n = int(next() % 40);
        for (int i = 0; i < n; ++i)
            html += pieces[int(next() % pieces.size())];
        SCOPED_TRACE(html.toStdString());
        const RospisDocument doc = RospisDocument::fromHtml(html);
        const auto size = std::uint32_t(doc.text().size());
        std::uint32_t end = 0;
        for (const RospisDocument::Block &b : doc.blocks()) {
            ASSERT_GE(b.start, end);
            ASSERT_LE(b.start + b.length, size);
            ASSERT_FALSE(doc.text().mid(b.start, b.length).contains(QChar(0x2029)));
            end = b.start + b.length;
        }
        ASSERT_FALSE(doc.runs().empty());
        for (std::size_t r = 1; r < doc.runs().size(); ++r) {
            ASSERT_LT(doc.runs()[r - 1].start, doc.runs()[r].start);
            ASSERT_LE(doc.runs()[r].start, size);
        }
        EXPECT_EQ(doc.toPlainText().size(), doc.text().size());
    }
}

class RospisDocumentOnTheHouse : public FixtureDatabaseTest<RospisDocumentOnTheHouse>
{
public:
    static void build(LineoFileBuilder &file) { writeHouse(file); }
};

// The engine's own document reads as Qt's rich text reads it: the same text, paragraph by
// paragraph, and the same link at every character.
TEST_F(RospisDocumentOnTheHouse, MatchesQtsReadingOfTheEnginesDocument)
{
    const std::optional<QString> html = FamilyListBuilder(&m_db).build(ivan(4));
    ASSERT_TRUE(html.has_value());
    const RospisDocument doc = RospisDocument::fromHtml(*html);
    QTextDocument qt;
    qt.setHtml(*html);
    QStringList qtBlocks;
    QStringList qtLinks;
    for (QTextBlock block = qt.begin(); block != qt.end(); block = block.next()) {
        if (block.text().trimmed().isEmpty())
            continue;
        // A blank ending a line is not kept: it is not seen.
        qtBlocks << block.text().trimmed().replace(u" \u2028"_s, u"\u2028"_s);
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isAnchor())
                qtLinks << it.fragment().text().trimmed() + u'=' + it.fragment().charFormat().anchorHref();
    }
    QStringList ours;
    for (int b = 0; b < doc.blockCount(); ++b)
        ours << doc.blockText(b).toString();
    EXPECT_EQ(ours, qtBlocks);
    QStringList ourLinks;
    const auto &runs = doc.runs();
    for (std::size_t r = 0; r < runs.size(); ++r) {
        if (runs[r].link == 0)
            continue;
        const std::uint32_t end = r + 1 < runs.size() ? runs[r + 1].start : std::uint32_t(doc.text().size());
        ourLinks << doc.text().mid(runs[r].start, end - runs[r].start).trimmed() + u'=' + doc.linkTarget(runs[r].link);
    }
    EXPECT_EQ(ourLinks, qtLinks);
}

// A list of `entries` persons, each with a link to his card and one back to the top.
QString longList(int entries)
{
    QString html = u"<html><body><a name=top></a><b>Поколение I</b><p>\r\n"_s;
    for (int i = 1; i <= entries; ++i) {
        if (i == entries / 2)
            html += u"<a name=middle></a>"_s;
        html += u"<b>%1. <a href=%1>Персона %1</a></b><br>\r\n Звание: князь<br>\r\n<LI>Отец: <a href=#top>к началу</a><br>\r\n"_s.arg(i);
    }
    return html + u"<p><a name=end>Конец</a></body></html>"_s;
}

class RospisViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_view.resize(600, 400);
        m_view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_view));
    }

    int at(const QString &what) const { return int(m_view.document().text().indexOf(what)); }
    bool onScreen(int pos)
    {
        const QRect rect = m_view.positionRect(pos);
        return rect.top() >= 0 && rect.bottom() < m_view.viewport()->height();
    }

    RospisView m_view;
};

TEST_F(RospisViewTest, LaysOutOnlyWhatIsShownAndScrollsToTheEnd)
{
    m_view.setHtml(longList(20000));
    QApplication::processEvents();
    m_view.viewport()->repaint();
    EXPECT_LT(m_view.laidOutBlocks(), 60);
    // Every paragraph counted before it is laid out: three lines an entry.
    const int line = RospisLayout::lineHeight(m_view.font(), nullptr);
    EXPECT_GT(m_view.verticalScrollBar()->maximum(), 20000 * 3 * line - 1000);
    QTest::keyClick(&m_view, Qt::Key_End);
    m_view.viewport()->repaint();
    EXPECT_TRUE(onScreen(at(u"Конец"_s)));
    EXPECT_FALSE(onScreen(at(u"Персона 1<"_s)));
    for (int i = 0; i < 30; ++i)
        QTest::keyClick(&m_view, Qt::Key_PageUp);
    m_view.viewport()->repaint();
    EXPECT_LT(m_view.laidOutBlocks(), 500);
    QTest::keyClick(&m_view, Qt::Key_Home);
    EXPECT_EQ(m_view.verticalScrollBar()->value(), 0);
    EXPECT_TRUE(onScreen(at(u"Поколение I"_s)));
}

TEST_F(RospisViewTest, ClicksReportLinksAndFollowNone)
{
    m_view.setHtml(longList(50));
    QSignalSpy clicks(&m_view, &RospisView::anchorClicked);
    const QString before = m_view.toPlainText();
    QTest::mouseClick(m_view.viewport(), Qt::LeftButton, {}, m_view.positionRect(at(u"Персона 7\u2028"_s) + 3).center());
    ASSERT_EQ(clicks.size(), 1);
    EXPECT_EQ(clicks.at(0).at(0).toUrl(), QUrl(u"7"_s));
    // Plain text and the blank beyond a line's end are no links.
    QTest::mouseClick(m_view.viewport(), Qt::LeftButton, {}, m_view.positionRect(at(u"Звание"_s) + 2).center());
    QTest::mouseClick(m_view.viewport(), Qt::LeftButton, {}, QPoint(590, m_view.positionRect(at(u"Персона 7\u2028"_s)).center().y()));
    EXPECT_EQ(clicks.size(), 1);
    EXPECT_EQ(m_view.anchorAt(m_view.positionRect(at(u"к началу"_s)).center()), u"#top"_s);
    EXPECT_EQ(m_view.toPlainText(), before);
}

TEST_F(RospisViewTest, TabGoesFromLinkToLinkAndEnterOpensIt)
{
    m_view.setHtml(longList(50));
    m_view.setFocus();
    QSignalSpy clicks(&m_view, &RospisView::anchorClicked);
    QTest::keyClick(&m_view, Qt::Key_Tab);
    EXPECT_EQ(m_view.selectedText(), u"Персона 1"_s);
    QTest::keyClick(&m_view, Qt::Key_Tab);
    EXPECT_EQ(m_view.selectedText(), u"к началу"_s);
    QTest::keyClick(&m_view, Qt::Key_Tab);
    EXPECT_EQ(m_view.selectedText(), u"Персона 2"_s);
    QTest::keyClick(&m_view, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(m_view.selectedText(), u"к началу"_s);
    QTest::keyClick(&m_view, Qt::Key_Backtab, Qt::ShiftModifier);
    QTest::keyClick(&m_view, Qt::Key_Return);
    ASSERT_EQ(clicks.size(), 1);
    EXPECT_EQ(clicks.at(0).at(0).toUrl(), QUrl(u"1"_s));
    // Past the last link there is none to go to; back from the first, neither.
    m_view.moveToEnd();
    EXPECT_FALSE(m_view.selectNextLink(true));
    m_view.moveToStart();
    EXPECT_FALSE(m_view.selectNextLink(false));
    // Enter on a selection that is not a link opens nothing.
    m_view.setSelection(at(u"Звание"_s), at(u"Звание"_s) + 6);
    QTest::keyClick(&m_view, Qt::Key_Return);
    EXPECT_EQ(clicks.size(), 1);
}

TEST_F(RospisViewTest, DraggingSelectsAndCopyTakesThePlainText)
{
    m_view.setHtml(longList(50));
    QSignalSpy clicks(&m_view, &RospisView::anchorClicked);
    const int from = at(u"Персона 3\u2028"_s);
    const QPoint start = m_view.positionRect(from).topLeft() + QPoint(0, 2);
    const int end = int(m_view.document().text().indexOf(u"князь"_s, from)) + 5;
    const QPoint stop = m_view.positionRect(end).topLeft() + QPoint(0, 2);
    QTest::mousePress(m_view.viewport(), Qt::LeftButton, {}, start);
    QTest::mouseMove(m_view.viewport(), stop);
    QTest::mouseRelease(m_view.viewport(), Qt::LeftButton, {}, stop);
    EXPECT_EQ(clicks.size(), 0);   // a drag over a link does not open it
    EXPECT_EQ(m_view.selectedText(), u"Персона 3\nЗвание: князь"_s);
    QTest::keyClick(&m_view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), u"Персона 3\nЗвание: князь"_s);
    QTest::keyClick(&m_view, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(m_view.selectedText(), m_view.toPlainText());
}

TEST_F(RospisViewTest, AnchorsFindAndWrapping)
{
    m_view.setHtml(longList(2000));
    EXPECT_TRUE(m_view.scrollToAnchor(u"middle"_s));
    EXPECT_EQ(m_view.positionRect(at(u"Персона 1000\u2028"_s)).top(), 0);
    EXPECT_TRUE(m_view.scrollToAnchor(u"end"_s));   // the last line: as far as the view goes
    EXPECT_TRUE(onScreen(at(u"Конец"_s)));
    EXPECT_FALSE(m_view.scrollToAnchor(u"нет"_s));

    m_view.moveToStart();
    ASSERT_TRUE(m_view.find(u"персона 1500"_s, false, false));
    EXPECT_EQ(m_view.selectedText(), u"Персона 1500"_s);
    EXPECT_TRUE(onScreen(m_view.selectionStart()));
    EXPECT_FALSE(m_view.find(u"персона 1500"_s, false, true));
    ASSERT_TRUE(m_view.find(u"Персона 1499"_s, true, true));
    EXPECT_EQ(m_view.selectionStart(), at(u"Персона 1499"_s));

    // A line wider than the window wraps: its paragraph grows as it is laid out.
    const QString words = QString(u"слово "_s).repeated(300);
    m_view.setHtml(QString(u"<p>"_s + words + u"<p>хвост"_s));
    m_view.viewport()->repaint();
    const int line = RospisLayout::lineHeight(m_view.font(), nullptr);
    const int tail = at(u"хвост"_s);
    EXPECT_GT(m_view.positionRect(tail).top() - m_view.positionRect(0).top(), 10 * line);
    const int wide = m_view.positionRect(tail).top();
    m_view.resize(300, 400);
    m_view.viewport()->repaint();
    EXPECT_GT(m_view.positionRect(tail).top(), wide);   // narrower, more lines

    // Many wrapping paragraphs: the end is reached although each turns out longer than counted.
    QString many;
    for (int i = 0; i < 500; ++i)
        many += u"<p>"_s + QString(u"ЖШЩЮМ "_s).repeated(40) + u"слово "_s + QString::number(i);   // wide letters
    m_view.setHtml(many);
    m_view.viewport()->repaint();
    QTest::keyClick(&m_view, Qt::Key_End);
    m_view.viewport()->repaint();
    EXPECT_TRUE(onScreen(at(u"слово 499"_s) + 6));
    EXPECT_EQ(m_view.verticalScrollBar()->value(), m_view.verticalScrollBar()->maximum());
}

TEST(RospisPrint, PrintsEveryPageNumbered)
{
    QTemporaryDir dir;
    const auto pages = [&](int entries) {
        QPdfWriter writer(dir.filePath(u"p%1.pdf"_s.arg(entries)));
        return RospisLayout::print(RospisDocument::fromHtml(longList(entries)), QApplication::font(), &writer);
    };
    EXPECT_EQ(pages(3), 1);
    const int many = pages(600);
    EXPECT_GT(many, 20);
    // Twice the entries, about twice the pages.
    EXPECT_NEAR(pages(1200), 2 * many, 2);
    EXPECT_GT(QFileInfo(dir.filePath(u"p600.pdf"_s)).size(), 10000);
}

} // namespace
