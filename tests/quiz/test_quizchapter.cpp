// The quiz without a window: a chapter's questions in order, the counts, the end of a chapter,
// the texts of the status labels, and what each answer leads to.
#include "quiz/quizchapter.h"

#include "quizfixture.h"
#include "support/fixturedatabase.h"

#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lineo;
using namespace lineo::test;
using namespace Qt::StringLiterals;

namespace {

class QuizChapterTest : public FixtureDatabaseTest<QuizChapterTest>
{
public:
    static void build(LineoFileBuilder &file) { writeQuiz(file); }
};

void expectLabels(const QuizChapter &quiz, const QString &question, const QString &right, const QString &wrong)
{
    const QuizChapter::Labels labels = quiz.labels();
    EXPECT_EQ(labels.question, question);
    EXPECT_EQ(labels.right, right);
    EXPECT_EQ(labels.wrong, wrong);
}

TEST(QuizChapters, BoxItemsAndStatement)
{
    EXPECT_EQ(QuizChapter::chapterTexts(),
              (QStringList{u"БЛИЖАЙШИЕ ПОТОМКИ РЮРИКА"_s, u"ЕВРОПЕЙСКИЕ ФАМИЛИИ"_s, u"РУССКИЕ ФАМИЛИИ"_s}));
    EXPECT_EQ(QuizChapter::chapterStatement(2), u"select * from tests where testpart_id = 2"_s);
}

TEST_F(QuizChapterTest, ChapterOfThreeQuestionsToItsEnd)
{
    QuizChapter quiz(&m_db);
    expectLabels(quiz, u"Вопрос: "_s, u"Правильных ответов: "_s, u"Неправильных ответов: "_s);
    EXPECT_FALSE(quiz.canAnswer());

    quiz.openChapter(1);
    EXPECT_EQ(quiz.questionCount(), 3);
    EXPECT_EQ(quiz.current().question, u"Кто первый?"_s);
    expectLabels(quiz, u"Вопрос: 1/3"_s, u"Правильных ответов :    0"_s, u"Неправильных ответов :    0"_s);

    struct Step
    {
        int chosen;
        QuizChapter::Verdict verdict;
        bool moved;
        QString question;   // after the move
        QString labelAfter;
    };
    const Step steps[] = {
        {3, QuizChapter::Verdict::Right, true, u"Кто второй?"_s, u"Вопрос: 2/3"_s},
        {2, QuizChapter::Verdict::Wrong, true, u"Кто третий?"_s, u"Вопрос: 3/3"_s},
        {4, QuizChapter::Verdict::Right, false, u"Кто третий?"_s, u"Вопрос: 3/3"_s},
    };
    int answered = 0;
    for (const Step &s : steps) {
        SCOPED_TRACE(s.question.toStdString());
        ASSERT_TRUE(quiz.canAnswer());
        EXPECT_EQ(quiz.checkAnswer(s.chosen), s.verdict);
        EXPECT_EQ(quiz.chosen(), s.chosen);
        ++answered;
        EXPECT_EQ(quiz.rightCount() + quiz.wrongCount(), answered);
        EXPECT_EQ(quiz.next(), s.moved);
        EXPECT_EQ(quiz.current().question, s.question);
        EXPECT_EQ(quiz.labels().question, s.labelAfter);
    }
    EXPECT_EQ(quiz.phase(), QuizChapter::Phase::Done);
    expectLabels(quiz, u"Вопрос: 3/3"_s, u"Правильных ответов: 2"_s, u"Неправильных ответов: 1"_s);
    // A finished chapter takes no more answers.
    EXPECT_FALSE(quiz.canAnswer());
    quiz.checkAnswer(4);
    EXPECT_FALSE(quiz.next());
    EXPECT_EQ(quiz.rightCount(), 2);
    EXPECT_EQ(quiz.wrongCount(), 1);
}

TEST_F(QuizChapterTest, ChoosingAChapterAgainStartsItAfresh)
{
    QuizChapter quiz(&m_db);
    quiz.openChapter(1);
    quiz.checkAnswer(1);
    quiz.next();
    quiz.checkAnswer(1);
    quiz.next();
    ASSERT_EQ(quiz.questionNumber(), 3);

    for (int chapter : {2, 1}) {
        quiz.openChapter(chapter);
        EXPECT_EQ(quiz.questionNumber(), 1);
        EXPECT_EQ(quiz.rightCount(), 0);
        EXPECT_EQ(quiz.wrongCount(), 0);
        EXPECT_EQ(quiz.phase(), QuizChapter::Phase::Started);
    }
    EXPECT_EQ(quiz.current().question, u"Кто первый?"_s);

    quiz.openChapter(2);
    EXPECT_EQ(quiz.questionCount(), 1);
    EXPECT_EQ(quiz.checkAnswer(2), QuizChapter::Verdict::Right);
    EXPECT_FALSE(quiz.next());
    expectLabels(quiz, u"Вопрос: 1/1"_s, u"Правильных ответов: 1"_s, u"Неправильных ответов: 0"_s);
}

TEST_F(QuizChapterTest, ChapterWithoutQuestionsTakesNoAnswer)
{
    QuizChapter quiz(&m_db);
    quiz.openChapter(3);
    EXPECT_EQ(quiz.questionCount(), 0);
    EXPECT_FALSE(quiz.canAnswer());
    EXPECT_EQ(quiz.labels().question, u"Вопрос: 0/0"_s);
    quiz.checkAnswer(1);
    EXPECT_EQ(quiz.wrongCount(), 0);
    EXPECT_EQ(quiz.link(1).kind, QuizLink::None);
}

TEST_F(QuizChapterTest, WhatAnswersLeadTo)
{
    QuizChapter quiz(&m_db);
    EXPECT_EQ(quiz.link(1).kind, QuizLink::None);   // no chapter

    struct Case
    {
        int chapter;
        int question;   // 1.. in the chapter
        int k;          // 0: the right answer
        QuizLink::Kind kind;
        QString caption;
        qint64 code;
    };
    const Case cases[] = {
        {1, 1, 1, QuizLink::Person, u"Ярослав Владимирович  (Мудрый)"_s, 1},
        {1, 1, 2, QuizLink::Person, u"Владимир Святославич "_s, 2},
        {1, 1, 3, QuizLink::Person, u"Рюрик  Рюрикович"_s, 3},
        {1, 1, 0, QuizLink::Person, u"Рюрик  Рюрикович"_s, 3},
        {1, 1, 4, QuizLink::None, {}, 0},     // code 0
        {1, 2, 2, QuizLink::None, {}, 0},     // a code that names nobody
        {1, 2, 0, QuizLink::Person, u"Игорь Рюрикович  (Старый)"_s, 4},
        {2, 1, 1, QuizLink::Dynasty, u"Пясты"_s, 5},
        {2, 1, 3, QuizLink::None, {}, 0},     // a dynasty answer without a code
        {2, 1, 0, QuizLink::Dynasty, DynastyExplanation, 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.chapter << '.' << c.question << " answer " << c.k);
        quiz.openChapter(c.chapter);
        for (int q = 1; q < c.question; ++q) {
            quiz.checkAnswer(1);
            quiz.next();
        }
        const int right = quiz.rightCount();
        const int wrong = quiz.wrongCount();
        const QuizLink link = quiz.link(c.k);
        EXPECT_EQ(link.kind, c.kind);
        EXPECT_EQ(link.caption, c.caption);
        EXPECT_EQ(link.code, c.code);
        // Following an answer is no answer.
        EXPECT_EQ(quiz.rightCount(), right);
        EXPECT_EQ(quiz.wrongCount(), wrong);
        EXPECT_EQ(quiz.questionNumber(), c.question);
    }
}

} // namespace

namespace {

QString shippedDatabase()
{
    // Test programs live in <build>/tests, the program folder is <build>/program.
    const QString self = QFileInfo(u"/proc/self/exe"_s).canonicalFilePath();
    return QFileInfo(self).absolutePath() + u"/../program/Lineo.mdb"_s;
}

// The shipped quiz as the window walks it: every chapter has questions, every right answer
// leads somewhere (a dynasty's list under a caption that starts with its name), and no person
// or dynasty is the right answer of two questions (a fact asked twice).
TEST(ShippedQuiz, EveryChapterWalkedThrough)
{
    if (!QFileInfo::exists(shippedDatabase()))
        GTEST_SKIP() << "the shipped database is not built";
    QTemporaryDir cache;
    ASSERT_TRUE(cache.isValid());
    qputenv("LINEO_CACHE_DIR", cache.path().toUtf8());
    LineoDatabase db;
    db.setFileName(shippedDatabase());
    db.setReadOnly(true);
    QString error;
    ASSERT_TRUE(db.open(&error)) << error.toStdString();

    QuizChapter quiz(&db);
    QSet<QPair<int, qint64>> rightOnes;
    for (int chapter = 1; chapter <= QuizChapter::chapterCount(); ++chapter) {
        quiz.openChapter(chapter);
        ASSERT_GT(quiz.questionCount(), 0) << chapter;
        do {
            const QuizQuestion q = quiz.current();
            SCOPED_TRACE(q.question.toStdString());
            ASSERT_TRUE(q.rightAnswer >= 1 && q.rightAnswer <= 4);
            const QString rightText = q.answers[size_t(q.rightAnswer - 1)];
            const QuizLink link = quiz.link(0);
            EXPECT_EQ(link.code, q.codes[size_t(q.rightAnswer - 1)]);
            if (q.refers == QuizQuestion::Persons) {
                EXPECT_EQ(link.kind, QuizLink::Person);
            } else {
                EXPECT_EQ(q.refers, int(QuizQuestion::Dynasties));
                EXPECT_EQ(link.kind, QuizLink::Dynasty);
                EXPECT_TRUE(link.caption.trimmed().startsWith(rightText)) << rightText.toStdString();
            }
            EXPECT_FALSE(rightOnes.contains({q.refers, link.code})) << "asked before";
            rightOnes.insert({q.refers, link.code});
            quiz.checkAnswer(q.rightAnswer);
        } while (quiz.next());
        EXPECT_EQ(quiz.rightCount(), quiz.questionCount());
        EXPECT_EQ(quiz.wrongCount(), 0);
    }
}

} // namespace
