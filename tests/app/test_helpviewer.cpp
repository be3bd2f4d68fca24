// links: lineo_shell Qt6::Test
// The help viewer: a topic shows its page, a missing page a message page, links between
// pages with back and forward, the start page and the contents.
#include "test_mainwindow_support.h"

#include "app/shell/helpviewer.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>

using namespace lineo;
using namespace Qt::StringLiterals;

namespace {

class HelpViewerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        page(1000, u"Начало <a href=\"7200.html\">Поиск</a>"_s);
        page(7200, u"Поиск персон <a href=\"1234.html\">нет такой</a>"_s);
    }
    void page(int topic, const QString &body)
    {
        QFile file(QDir(m_dir.path()).filePath(HelpViewer::topicFileName(topic)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write((u"<html><head><title>Т"_s + QString::number(topic) + u"</title></head><body>"_s + body
                    + u"</body></html>"_s)
                       .toUtf8());
    }
    QString text() const { return m_viewer.browser()->toPlainText(); }
    void click(const char *name) { QTest::mouseClick(m_viewer.findChild<QToolButton *>(QString::fromLatin1(name)), Qt::LeftButton); }

    QTemporaryDir m_dir;
    HelpViewer m_viewer{m_dir.path()};
};

TEST_F(HelpViewerTest, TopicsLinksAndNavigation)
{
    m_viewer.show();
    m_viewer.showTopic(7200);
    EXPECT_TRUE(text().startsWith(u"Поиск персон"_s));
    EXPECT_EQ(m_viewer.windowTitle(), u"Руководство пользователя — Т7200"_s);

    click("HomeBtn");
    EXPECT_TRUE(text().startsWith(u"Начало"_s));
    click("BackBtn");
    EXPECT_TRUE(text().startsWith(u"Поиск персон"_s));
    click("ForwardBtn");
    EXPECT_TRUE(text().startsWith(u"Начало"_s));
    m_viewer.showTopic(7200);
    click("ContentsBtn");   // no contents page of its own: the start page holds the contents
    EXPECT_TRUE(text().startsWith(u"Начало"_s));

    // A link to a page that is not there, and a topic that is not there.
    m_viewer.browser()->setSource(QUrl::fromLocalFile(QDir(m_dir.path()).filePath(u"1234.html"_s)));
    EXPECT_TRUE(text().contains(u"Страница руководства не найдена"_s));
    EXPECT_TRUE(text().contains(u"1234.html"_s));
    m_viewer.showTopic(9700);
    EXPECT_TRUE(text().contains(u"«9700.html»"_s));
}

TEST(HelpViewerFolder, MissingManualFolderShowsTheMessage)
{
    HelpViewer viewer(u"/nonexistent/manual"_s);
    viewer.showTopic(1000);
    EXPECT_TRUE(viewer.browser()->toPlainText().contains(u"Страница руководства не найдена"_s));
}

} // namespace
