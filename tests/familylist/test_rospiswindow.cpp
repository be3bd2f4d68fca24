// The family-list windows driven as a reader drives them: the generations dialog cancelled,
// accepted and given too large a count, the progress window, and the list window: its
// document, person links, find and save.
#include "support/fakemainoperations.h"
#include "familylisthouse.h"
#include "familylist/ui/tfdialsystrosp.h"
#include "familylist/ui/tfprogress.h"
#include "familylist/ui/rospisview.h"
#include "familylist/ui/tfrospis.h"
#include "shell/appstate.h"
#include "shell/mainoperations.h"
#include "support/fixturedatabase.h"
#include "support/widgetapplication.h"

#include <QCheckBox>
#include <QFile>
#include <QTemporaryDir>
#include <QToolButton>

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace lineo;
using namespace lineo::test;
using namespace Qt::StringLiterals;

namespace {

// Runs the dialog modally and lets `drive` act on it once it is shown.
template<typename Drive>
int runDialog(TFDialSystRosp &dialog, Drive drive)
{
    QTimer::singleShot(0, &dialog, [&] { drive(dialog); });
    return dialog.exec();
}

TEST(GenerationsDialog, CaptionsAndProposal)
{
    TFDialSystRosp dialog;
    EXPECT_EQ(dialog.windowTitle(), u" Задание параметров для формирования росписи"_s);
    QStringList labels;
    for (QLabel *l : dialog.findChildren<QLabel *>())
        labels << l->text();
    EXPECT_TRUE(labels.contains(u"Количество колен для построения росписи"_s));
    EXPECT_TRUE(labels.contains(u"Построение поколенной росписи может занять некоторое время..."_s));
    // Five is proposed on every showing, whatever was entered before.
    for (int round = 0; round < 2; ++round) {
        QString proposed;
        runDialog(dialog, [&](TFDialSystRosp &d) {
            proposed = d.KolenEdit->text();
            d.KolenEdit->setText(u"9"_s);
            d.OkBtn->click();
        });
        EXPECT_EQ(proposed, u"5"_s);
        EXPECT_EQ(dialog.generations(), 9);
    }
}

TEST(GenerationsDialog, Entries)
{
    struct Case
    {
        QString typed;
        bool ok;
        int generations;
        bool noteWarns;
    };
    const Case cases[] = {
        {u""_s, true, 5, false},         // the proposal kept
        {u"0"_s, true, 1, false},
        {u"12"_s, true, 12, false},
        {u"255"_s, true, 255, false},
        {u"300"_s, true, 255, true},
        {u"256"_s, true, 255, true},
        {u"7"_s, false, 1, false},      // cancelled: the count stays as it was
    };
    for (const Case &c : cases) {
        TFDialSystRosp dialog;
        QString shown;
        bool warned = false;
        const int result = runDialog(dialog, [&](TFDialSystRosp &d) {
            if (!c.typed.isEmpty()) {
                d.KolenEdit->selectAll();
                d.KolenEdit->del();
                QTest::keyClicks(d.KolenEdit, c.typed);
            }
            shown = d.KolenEdit->text();
            warned = d.BoundNote->text().contains(u"не более 255"_s) && d.BoundNote->isVisible();
            (c.ok ? d.OkBtn : d.CancBtn)->click();
        });
        SCOPED_TRACE(c.typed.toStdString());
        EXPECT_EQ(result, c.ok ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(dialog.generations(), c.generations);
        EXPECT_EQ(warned, c.noteWarns);
        if (c.noteWarns) {
            EXPECT_EQ(shown, u"255"_s);
        }
    }
}

TEST(ProgressWindow, ShowsAndMoves)
{
    TFProgress progress;
    progress.showNow();
    EXPECT_TRUE(progress.isVisible());
    EXPECT_TRUE(progress.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(progress.findChild<QLabel *>()->text(), u"Идет процесс построения..."_s);
    EXPECT_EQ(progress.KolenPrBar->minimum(), 0);
    EXPECT_EQ(progress.KolenPrBar->maximum(), 100);
    progress.setPercent(40);
    EXPECT_EQ(progress.KolenPrBar->value(), 40);
    progress.setPercent(140);
    EXPECT_EQ(progress.KolenPrBar->value(), 100);
}

using FakeMain = FakeMainOperations;

class RospisWindowTest : public FixtureDatabaseTest<RospisWindowTest>
{
public:
    static void build(LineoFileBuilder &file) { writeHouse(file); }
};

TEST_F(RospisWindowTest, ShowsTheBuildersDocumentAndClosesTheProgressWindow)
{
    TFProgress::start();
    ASSERT_NE(TFProgress::current(), nullptr);
    TFRospis window(&m_db, ivan(3));
    EXPECT_EQ(TFProgress::current(), nullptr);
    const std::optional<QString> expected = FamilyListBuilder(&m_db).build(ivan(3));
    ASSERT_TRUE(expected.has_value());
    EXPECT_EQ(window.document(), *expected);
    EXPECT_TRUE(window.WebBrowser1->toPlainText().contains(u"Поколение III"_s));
    EXPECT_FALSE(window.WebBrowser1->toPlainText().contains(u"Поколение IV"_s));
    EXPECT_EQ(window.WebBrowser1->contextMenuPolicy(), Qt::NoContextMenu);
    EXPECT_TRUE(window.SaveBtn->isEnabled());
}

TEST_F(RospisWindowTest, MissingPersonSaysSoAndOffersNoSave)
{
    FamilyListRequest request = ivan(3);
    request.personCode = 999;
    TFRospis window(&m_db, request);
    EXPECT_TRUE(window.document().isEmpty());
    EXPECT_TRUE(window.WebBrowser1->toPlainText().contains(u"не найдена"_s));
    EXPECT_FALSE(window.SaveBtn->isEnabled());
}

TEST_F(RospisWindowTest, LinkClicksOpenTheRightCardAndTheDocumentStays)
{
    FakeMain main(&m_db);
    TFRospis window(&m_db, ivan(3));
    window.resize(800, 600);
    window.show();
    const QString before = window.WebBrowser1->toPlainText();
    // The chosen person's own link in generation I, then a son's, clicked as a reader clicks.
    for (qint64 code : {1, 4}) {
        emit window.WebBrowser1->anchorClicked(QUrl(QString::number(code)));
        EXPECT_EQ(AppState::instance().currentPersonCode, code);
    }
    ASSERT_EQ(main.cards.size(), 2);
    EXPECT_EQ(main.cards[0], qMakePair(u"Иван Васильевич Рюрикович (Грозный)"_s, qint64(1)));
    EXPECT_EQ(main.cards[1].second, 4);
    EXPECT_TRUE(main.cards[1].first.startsWith(u"Фёдор Иванович"_s));
    EXPECT_EQ(window.WebBrowser1->toPlainText(), before);
    // A code no row holds opens nothing.
    EXPECT_EQ(window.followLink(QUrl(u"999"_s)), 0);
    EXPECT_EQ(main.cards.size(), 2);
}

TEST_F(RospisWindowTest, RealClickOnTheFirstLinkOpensTheChosenPersonsCard)
{
    FakeMain main(&m_db);
    TFRospis window(&m_db, ivan(2));
    window.resize(800, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Find the position of the first link's text and click it.
    RospisView *view = window.WebBrowser1;
    const int name = view->document().find(u"Иван Васильевич"_s, 0, false, Qt::CaseSensitive);
    ASSERT_GE(name, 0);
    const QPoint at = view->positionRect(name + 2).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    ASSERT_EQ(main.cards.size(), 1);
    EXPECT_EQ(main.cards[0].second, 1);
}

TEST_F(RospisWindowTest, FindGoesForwardBackwardAndHonoursCase)
{
    TFRospis window(&m_db, ivan(3));
    window.FindButton->click();
    EXPECT_TRUE(window.FindBar->isVisibleTo(&window));
    EXPECT_TRUE(window.find(u"Сын"_s, false, true));
    const int first = window.WebBrowser1->selectionStart();
    EXPECT_TRUE(window.find(u"Сын"_s, false, true));
    const int second = window.WebBrowser1->selectionStart();
    EXPECT_GT(second, first);
    EXPECT_TRUE(window.find(u"Сын"_s, true, true));
    EXPECT_EQ(window.WebBrowser1->selectionStart(), first);
    const int selected = window.WebBrowser1->selectionStart();
    EXPECT_FALSE(window.find(u"сын :"_s, false, true));
    EXPECT_EQ(window.FindStatus->text(), u"Не найдено"_s);
    EXPECT_EQ(window.WebBrowser1->selectionStart(), selected);   // a text not found moves nothing
    EXPECT_TRUE(window.find(u"сын :"_s, false, false));
    EXPECT_TRUE(window.FindStatus->text().isEmpty());
}

TEST_F(RospisWindowTest, SavedFileHoldsTheBuildersBytes)
{
    TFRospis window(&m_db, ivan(4));
    window.setWindowTitle(u"Родовая роспись: Иван Васильевич Рюрикович (Грозный)"_s);
    EXPECT_TRUE(window.proposedFileName().endsWith(u"/Родовая роспись_ Иван Васильевич Рюрикович (Грозный).html"_s));
    QTemporaryDir dir;
    const QString path = dir.filePath(u"роспись.html"_s);
    ASSERT_TRUE(window.saveTo(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const QByteArray engine = FamilyListBuilder(&m_db).build(ivan(4))->toUtf8();
    EXPECT_EQ(bytes, QByteArray("\xEF\xBB\xBF") + engine);
    EXPECT_TRUE(engine.contains("\r\n"));
    QString error;
    EXPECT_FALSE(window.saveTo(dir.filePath(u"нет/такой/папки.html"_s), &error));
    EXPECT_TRUE(error.startsWith(u"Не удалось записать файл"_s));
}

} // namespace
