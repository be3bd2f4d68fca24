#pragma once
// A quiz over the table Tests: the questions of one chapter in the order the statement returns
// them, the question number, the counts of right and wrong answers, the answer just chosen, and
// the texts of the three status labels. Nothing is stored; choosing a chapter starts it afresh.

#include "quizquestion.h"

#include "db/dataset/dataset.h"

#include <QStringList>

namespace lineo {

class QuizChapter
{
public:
    enum class Phase {
        None,      // no chapter chosen
        Started,   // the chapter's statement opened, no answer given yet
        Running,   // moved on to a later question
        Done       // every question answered
    };
    enum class Verdict { Right, Wrong };

    struct Labels
    {
        QString question;
        QString right;
        QString wrong;
    };

    explicit QuizChapter(LineoDatabase *database);

    // The items of the chapter box; a chapter's number is its position plus one.
    static QStringList chapterTexts();
    static int chapterCount() { return 3; }
    // "select * from tests where testpart_id = " + the chapter in decimal.
    static QString chapterStatement(int chapter);

    // Opens the chapter at its first question with both counts at 0. Throws SqlError; the
    // quiz is then back to no chapter.
    void openChapter(int chapter);
    void close();

    Phase phase() const { return m_phase; }
    int chapter() const { return m_chapter; }
    int questionNumber() const { return m_number; }
    int questionCount() const;
    int rightCount() const { return m_right; }
    int wrongCount() const { return m_wrong; }
    int chosen() const { return m_chosen; }
    // An answer can be given: a chapter is running and has a question left.
    bool canAnswer() const;

    QuizQuestion current() const { return QuizQuestion::fromRow(m_query); }

    // Judges answer k (1..4) of the current question and counts it. The question stays until
    // next() moves on. Does nothing (and returns Wrong) when no answer can be given.
    Verdict checkAnswer(int k);
    // To the next question; false at the last one, which ends the chapter.
    bool next();

    Labels labels() const;

    // What answer k (1..4) of the current question refers to; 0 for the right answer (ID_R
    // with the explanation). Reads the person's names for a person question.
    QuizLink link(int k);

    Dataset &TestsQuery() { return m_query; }

private:
    LineoDatabase *m_database;
    Dataset m_query;
    Phase m_phase = Phase::None;
    int m_chapter = 0;
    int m_number = 0;
    int m_right = 0;
    int m_wrong = 0;
    int m_chosen = 0;
};

} // namespace lineo
