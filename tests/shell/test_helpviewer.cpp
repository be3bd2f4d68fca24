// The help viewer: a topic shows its page, a missing page a message page, links between
// pages with back and forward, the start page and the contents.
#include "app/test_mainwindow_support.h"

#include "shell/helptopics.h"
#include "shell/helpviewer.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QToolButton>

using namespace lineo;
using namespace Qt::StringLiterals;

namespace {

// Writes a two-page manual into a temporary folder and opens a viewer on it. The viewer is built
// before SetUp writes the pages, so they have to be read when shown.
class HelpViewerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        page(1000, u"Начало <a href=\"7200.html\">Поиск</a>"_s);
        // 1234.html is left unwritten on purpose, as the target of a broken link.
        page(7200, u"Поиск персон <a href=\"1234.html\">нет такой</a>"_s);
    }
    // The file name comes from the viewer's own rule, so the test and showTopic agree on it. The
    // title "Т" plus the number comes back in the window title, as "Т7200" does below.
    void page(int topic, const QString &body)
    {
        QFile file(QDir(m_dir.path()).filePath(HelpViewer::topicFileName(topic)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write((u"<html><head><title>Т"_s + QString::number(topic) + u"</title></head><body>"_s + body
                    + u"</body></html>"_s)
                       .toUtf8());
    }
    // Rendered text without markup or title, so a page's text starts with the body passed to
    // page().
    QString text() const { return m_viewer.browser()->toPlainText(); }
    // Finds the button by object name and sends a real mouse click; a disabled button would leave
    // the page unchanged and fail the check that follows.
    void click(const char *name) { QTest::mouseClick(m_viewer.findChild<QToolButton *>(QString::fromLatin1(name)), Qt::LeftButton); }

    // Must stay above m_viewer: members are built in order and destroyed in reverse, so the folder
    // exists before the viewer takes its path and outlives it.
    QTemporaryDir m_dir;
    HelpViewer m_viewer{m_dir.path()};
};

TEST_F(HelpViewerTest, TopicsLinksAndNavigation)
{
    m_viewer.show();
    m_viewer.showTopic(7200);
    EXPECT_TRUE(text().startsWith(u"Поиск персон"_s));
    EXPECT_EQ(m_viewer.windowTitle(), u"Руководство пользователя — Т7200"_s);

    // Home adds to the history instead of replacing it: from 7200 to 1000, back to 7200, forward
    // to 1000.
    click("HomeBtn");
    EXPECT_TRUE(text().startsWith(u"Начало"_s));
    click("BackBtn");
    EXPECT_TRUE(text().startsWith(u"Поиск персон"_s));
    click("ForwardBtn");
    EXPECT_TRUE(text().startsWith(u"Начало"_s));
    // Leaves the start page first; otherwise the check after the contents button would pass even
    // if the click did nothing.
    m_viewer.showTopic(7200);
    click("ContentsBtn");   // no contents page of its own: the start page holds the contents
    EXPECT_TRUE(text().startsWith(u"Начало"_s));

    // A link to a page that is not there, and a topic that is not there.
    m_viewer.browser()->setSource(QUrl::fromLocalFile(QDir(m_dir.path()).filePath(u"1234.html"_s)));
    EXPECT_TRUE(text().contains(u"Страница руководства не найдена"_s));
    EXPECT_TRUE(text().contains(u"1234.html"_s));
    // A missing topic ends in the same message as a broken link, naming the file derived from the
    // number.
    m_viewer.showTopic(9700);
    EXPECT_TRUE(text().contains(u"«9700.html»"_s));
}

TEST(HelpViewerFolder, MissingManualFolderShowsTheMessage)
{
    // Not even the start page exists here, so the message cannot depend on a file in the manual
    // folder.
    HelpViewer viewer(u"/nonexistent/manual"_s);
    viewer.showTopic(1000);
    EXPECT_TRUE(viewer.browser()->toPlainText().contains(u"Страница руководства не найдена"_s));
}

// The manual as shipped: every topic a window opens has its page, and every link of every
// page, clicked as the reader clicks it, leads to a page that is there.
TEST(HelpViewerManual, EveryTopicOpensAndEveryLinkLeadsToAPage)
{
    // The macro is a string literal joined to the path at compile time; the manual is read from
    // the source tree, which must be present when the test runs.
    const QString folder = QStringLiteral(LINEO_SOURCE_DIR "/src/app/manual");
    const QString missing = u"Страница руководства не найдена"_s;
    HelpViewer viewer(folder);
    viewer.resize(900, 700);
    viewer.show();
    QTextBrowser *browser = viewer.browser();

    const int topics[] = {HelpTopic::Start,         HelpTopic::Database,        HelpTopic::MainWindow,
                          HelpTopic::PhotoViewer,   HelpTopic::Search,          HelpTopic::CardPerson,
                          HelpTopic::CardParents,   HelpTopic::CardSpouses,     HelpTopic::CardSiblings,
                          HelpTopic::CardEvents,    HelpTopic::CardDescendants, HelpTopic::CardAncestors,
                          HelpTopic::CardNotes,     HelpTopic::FamilyList,      HelpTopic::Reigns,
                          HelpTopic::Rulers,        HelpTopic::Dynasties,       HelpTopic::CausesOfDeath,
                          HelpTopic::CommonAncestors, HelpTopic::Quiz,          HelpTopic::About};
    int links = 0;
    for (int topic : topics) {
        viewer.showTopic(topic);
        const QString page = HelpViewer::topicFileName(topic);
        ASSERT_FALSE(browser->toPlainText().contains(missing)) << page.toStdString();
        EXPECT_FALSE(browser->documentTitle().trimmed().isEmpty()) << page.toStdString();

        // The links of the page: position and target of each anchor.
        QList<std::pair<int, QString>> anchors;
        // Takes the middle of each linked fragment: one at position 120 with 9 characters gives
        // 124. Anchors without a target are skipped. Positions are copied out because following a
        // link replaces the document.
        for (QTextBlock block = browser->document()->begin(); block.isValid(); block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().isAnchor() && !it.fragment().charFormat().anchorHref().isEmpty())
                    anchors.append({it.fragment().position() + it.fragment().length() / 2,
                                    it.fragment().charFormat().anchorHref()});
        for (const auto &[position, href] : anchors) {
            if (href.startsWith(u"http"_s) || href.startsWith(u"mailto:"_s))
                continue;
            // The previous click left another page open, and the positions hold for this topic's
            // page alone.
            viewer.showTopic(topic);
            QTextCursor cursor(browser->document());
            cursor.setPosition(position);
            browser->setTextCursor(cursor);
            // Scrolls first, as cursorRect gives viewport coordinates and a link further down
            // would lie outside the clickable area.
            browser->ensureCursorVisible();
            const QPoint at = browser->cursorRect(cursor).center();
            QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, at);
            // fileName drops any "#" part, so a link into the middle of a page is compared by its
            // file.
            const QString target = QUrl(href).fileName();
            EXPECT_EQ(browser->source().fileName(), target) << page.toStdString() << " -> " << href.toStdString();
            EXPECT_FALSE(browser->toPlainText().contains(missing)) << page.toStdString() << " -> " << href.toStdString();
            ++links;
        }
    }
    // Guards against an empty pass: without it the test would succeed if no anchors were found.
    EXPECT_GT(links, 50);
}

} // namespace
