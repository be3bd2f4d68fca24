// The quiz window driven as a reader drives it: a chapter answered to its end through the
// answer window, the picture buttons, "Перейти" of a dynasty answer, another chapter midway,
// Esc.
#include "quiz/ui/tfmrightanswer.h"
#include "quiz/ui/tftests.h"

#include "quizfixture.h"
#include "shell/appstate.h"
#include "shell/helptopics.h"
#include "support/fakemainoperations.h"
#include "support/fixturedatabase.h"
#include "support/widgetapplication.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <gtest/gtest.h>

using namespace lineo;
using namespace lineo::test;
using namespace Qt::StringLiterals;

namespace {

// The main window as the quiz sees it, with the member lists it was asked for.
class QuizMainOperations : public FakeMainOperations
{
public:
    using FakeMainOperations::FakeMainOperations;

    struct Kings
    {
        QString name;
        qint64 code;
        int mode;
    };
    QWidget *CreateKings(const QString &name, qint64 code, int mode) override
    {
        kings.append({name, code, mode});
        return nullptr;
    }
    QList<Kings> kings;
};

// Answers the modal windows of the quiz as they come up: the answer window (its banner
// recorded, then `onAnswer` acts on it, by default "Продолжить") and message boxes (their text
// recorded, then closed).
class ModalDriver : public QObject
{
public:
    struct Banner
    {
        QString text;
        QColor color;
        QString explanation;
    };

    ModalDriver()
    {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, &ModalDriver::poll);
        m_timer.start();
    }

    std::function<void(TfmRightAnswer &)> onAnswer = [](TfmRightAnswer &w) { w.ContinueBtn->click(); };
    QList<Banner> banners;
    QStringList messages;

private:
    void poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *answer = qobject_cast<TfmRightAnswer *>(modal)) {
            if (!answer->isVisible())
                return;
            banners.append({answer->BannerLabel->text(),
                            answer->BannerLabel->palette().color(QPalette::WindowText),
                            answer->RightAnswerMemo->toPlainText()});
            onAnswer(*answer);
        } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            messages.append(box->text());
            box->done(QMessageBox::Ok);
        }
    }

    QTimer m_timer;
};

class QuizWindowTest : public FixtureDatabaseTest<QuizWindowTest>
{
public:
    static void build(LineoFileBuilder &file) { writeQuiz(file); }

protected:
    void SetUp() override
    {
        FixtureDatabaseTest::SetUp();
        m_main = std::make_unique<QuizMainOperations>(&m_db);
        m_window = new TFTests(&m_db);
        m_window->show();
    }
    void TearDown() override
    {
        delete m_window.data();
        m_main.reset();
    }

    void choose(int chapter)
    {
        m_window->ClassTestsCombo->setCurrentIndex(chapter - 1);
        emit m_window->ClassTestsCombo->activated(chapter - 1);
    }
    void expectLabels(const QString &question, const QString &right, const QString &wrong)
    {
        EXPECT_EQ(m_window->QuestLabel->text(), question);
        EXPECT_EQ(m_window->RAnsvLabel->text(), right);
        EXPECT_EQ(m_window->NRAnsvLabel->text(), wrong);
    }
    bool yesEnabled() const
    {
        for (QPushButton *b : m_window->YesBtn)
            if (!b->isEnabled())
                return false;
        return true;
    }

    std::unique_ptr<QuizMainOperations> m_main;
    QPointer<TFTests> m_window;
};

TEST_F(QuizWindowTest, OnCreation)
{
    EXPECT_EQ(m_window->windowTitle(), u"Тестовые задания"_s);
    EXPECT_EQ(m_window->ClassTestsCombo->count(), 3);
    EXPECT_EQ(m_window->ClassTestsCombo->currentIndex(), -1);
    EXPECT_EQ(m_window->ClassTestsCombo->placeholderText(), u"Выбор главы"_s);
    EXPECT_EQ(m_window->QuestGroup->title(), u" Вопрос :  "_s);
    EXPECT_EQ(m_window->AnsvGroup->title(), u" Ответы :  "_s);
    EXPECT_FALSE(m_window->QuestGroup->isEnabled());
    EXPECT_FALSE(m_window->AnsvGroup->isEnabled());
    expectLabels(u"Вопрос: "_s, u"Правильных ответов: "_s, u"Неправильных ответов: "_s);
    for (QPushButton *b : m_window->YesBtn)
        EXPECT_EQ(b->text(), u"ДА"_s);
    for (QToolButton *b : m_window->GoBtn) {
        EXPECT_TRUE(b->text().isEmpty());
        EXPECT_FALSE(b->icon().isNull());
    }
}

TEST_F(QuizWindowTest, ChapterOfThreeAnsweredToItsEnd)
{
    ModalDriver driver;
    choose(1);
    EXPECT_TRUE(m_window->QuestGroup->isEnabled());
    EXPECT_TRUE(m_window->AnsvGroup->isEnabled());
    EXPECT_TRUE(yesEnabled());
    expectLabels(u"Вопрос: 1/3"_s, u"Правильных ответов :    0"_s, u"Неправильных ответов :    0"_s);
    EXPECT_EQ(m_window->QuestMemo->toPlainText(), u"Кто первый?"_s);
    EXPECT_EQ(m_window->AnsvMemo[2]->toPlainText(), u"Рюрик"_s);

    m_window->YesBtn[2]->click();   // right
    expectLabels(u"Вопрос: 2/3"_s, u"Правильных ответов: 1"_s, u"Неправильных ответов: 0"_s);
    EXPECT_EQ(m_window->QuestMemo->toPlainText(), u"Кто второй?"_s);
    m_window->YesBtn[1]->click();   // wrong
    expectLabels(u"Вопрос: 3/3"_s, u"Правильных ответов: 1"_s, u"Неправильных ответов: 1"_s);
    EXPECT_TRUE(driver.messages.isEmpty());
    m_window->YesBtn[3]->click();   // right, the last

    ASSERT_EQ(driver.banners.size(), 3);
    EXPECT_EQ(driver.banners[0].text, u"ПРАВИЛЬНЫЙ ОТВЕТ !"_s);
    EXPECT_EQ(driver.banners[0].color, QColor(0, 128, 0));
    EXPECT_EQ(driver.banners[0].explanation, u"Рюрик — первый."_s);
    EXPECT_EQ(driver.banners[1].text, u"НЕПРАВИЛЬНЫЙ ОТВЕТ !"_s);
    EXPECT_EQ(driver.banners[1].color, QColor(255, 0, 0));
    EXPECT_EQ(driver.banners[1].explanation, u"Игорь — сын Рюрика."_s);
    EXPECT_EQ(driver.banners[2].text, u"ПРАВИЛЬНЫЙ ОТВЕТ !"_s);

    EXPECT_EQ(driver.messages, QStringList{u"Все вопросы в данной главе пройдены!"_s});
    EXPECT_FALSE(m_window->YesBtn[0]->isEnabled());
    EXPECT_FALSE(m_window->YesBtn[3]->isEnabled());
    expectLabels(u"Вопрос: 3/3"_s, u"Правильных ответов: 2"_s, u"Неправильных ответов: 1"_s);
    EXPECT_EQ(m_window->QuestMemo->toPlainText(), u"Кто третий?"_s);
    // The disabled buttons give no further answer and no second message.
    m_window->YesBtn[0]->click();
    QTest::qWait(30);
    EXPECT_EQ(driver.messages.size(), 1);
    EXPECT_EQ(driver.banners.size(), 3);
}

TEST_F(QuizWindowTest, PictureButtonsOpenCardsAndChangeNothing)
{
    choose(1);
    for (int k = 0; k < 4; ++k)
        m_window->GoBtn[size_t(k)]->click();
    // Answer 4 has no code.
    ASSERT_EQ(m_main->cards.size(), 3);
    EXPECT_EQ(m_main->cards[0], (QPair<QString, qint64>{u"Ярослав Владимирович  (Мудрый)"_s, 1}));
    EXPECT_EQ(m_main->cards[2], (QPair<QString, qint64>{u"Рюрик  Рюрикович"_s, 3}));
    EXPECT_EQ(AppState::instance().currentPersonCode, 3);
    EXPECT_TRUE(m_main->kings.isEmpty());
    expectLabels(u"Вопрос: 1/3"_s, u"Правильных ответов :    0"_s, u"Неправильных ответов :    0"_s);
    EXPECT_EQ(m_window->QuestMemo->toPlainText(), u"Кто первый?"_s);
    EXPECT_TRUE(yesEnabled());
}

TEST_F(QuizWindowTest, DynastyAnswerOpensTheMemberList)
{
    ModalDriver driver;
    bool wentOnce = false;
    driver.onAnswer = [&](TfmRightAnswer &w) {
        if (!wentOnce) {
            wentOnce = true;
            w.GoBtn->click();
            // The answer window stays open after "Перейти".
            EXPECT_TRUE(w.isVisible());
        }
        w.ContinueBtn->click();
    };
    choose(2);
    m_window->GoBtn[0]->click();
    m_window->GoBtn[2]->click();    // no code: nothing
    m_window->YesBtn[0]->click();   // wrong; "Перейти" opens the right answer's dynasty
    ASSERT_EQ(m_main->kings.size(), 2);
    EXPECT_EQ(m_main->kings[0].name, u"Пясты"_s);
    EXPECT_EQ(m_main->kings[0].code, 5);
    EXPECT_EQ(m_main->kings[0].mode, 2);
    // The list's caption is made from the explanation: "Род/Динасия/Дом - " + its trimmed text.
    EXPECT_EQ(m_main->kings[1].name, DynastyExplanation);
    EXPECT_EQ(m_main->kings[1].code, 6);
    EXPECT_EQ(m_main->kings[1].mode, 2);
    EXPECT_TRUE(m_main->cards.isEmpty());
    EXPECT_EQ(driver.messages, QStringList{u"Все вопросы в данной главе пройдены!"_s});
    expectLabels(u"Вопрос: 1/1"_s, u"Правильных ответов: 0"_s, u"Неправильных ответов: 1"_s);
}

TEST_F(QuizWindowTest, AnotherChapterMidwayStartsAfresh)
{
    ModalDriver driver;
    choose(1);
    m_window->YesBtn[2]->click();
    m_window->YesBtn[0]->click();
    ASSERT_EQ(m_window->QuestLabel->text(), u"Вопрос: 3/3"_s);
    choose(2);
    expectLabels(u"Вопрос: 1/1"_s, u"Правильных ответов :    0"_s, u"Неправильных ответов :    0"_s);
    EXPECT_EQ(m_window->QuestMemo->toPlainText(), u"Какой дом?"_s);
    // The same chapter again, after its end.
    m_window->YesBtn[1]->click();
    EXPECT_FALSE(yesEnabled());
    choose(2);
    EXPECT_TRUE(yesEnabled());
    expectLabels(u"Вопрос: 1/1"_s, u"Правильных ответов :    0"_s, u"Неправильных ответов :    0"_s);
    // A chapter without questions takes no answer.
    choose(3);
    EXPECT_FALSE(yesEnabled());
    EXPECT_EQ(m_window->QuestLabel->text(), u"Вопрос: 0/0"_s);
    EXPECT_TRUE(m_window->QuestMemo->toPlainText().isEmpty());
}

TEST_F(QuizWindowTest, KeysOfTheWindow)
{
    choose(1);
    m_window->activateWindow();
    m_window->QuestMemo->setFocus();
    // F1 is the main window's (the start page), as in every child window.
    QTest::keyClick(m_window->QuestMemo, Qt::Key_F1);
    EXPECT_TRUE(m_main->topics.isEmpty());
    // Esc reaches the window whichever control has the focus.
    QTest::keyClick(m_window->YesBtn[0], Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(m_window.isNull());
}

TEST_F(QuizWindowTest, ExitClosesTheWindow)
{
    choose(1);
    m_window->ExitBtn->click();
    QApplication::processEvents();
    EXPECT_TRUE(m_window.isNull());
}

} // namespace
