#pragma once
// The quiz window "Тестовые задания": the chapter box, the status line with the question number
// and the two counts, the question, the four answers each with its "ДА" button and a picture
// button that opens what the answer names, and "Выход". Esc closes it, F1 opens its manual page.

#include "quiz/quizchapter.h"

#include <QWidget>

#include <array>

class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace lineo {

class LineoDatabase;
class TfmRightAnswer;

class TFTests : public QWidget
{
    Q_OBJECT
public:
    explicit TFTests(LineoDatabase *database, QWidget *parent = nullptr);
    ~TFTests() override;

    QSize sizeHint() const override { return {780, 600}; }

    const QuizChapter &quiz() const { return m_quiz; }

    // Starts a chapter (1..3) as choosing it in the box does.
    void chooseChapter(int chapter);
    // Opens what the answer names: k 1..4 for the answers, 0 for the right answer.
    void GoPerson(int k);
    // The "ДА" button of answer k.
    void CheckAnswer(int k);

    // The answer window this quiz shows: the one of the run, or one of its own.
    TfmRightAnswer *answerWindow();

    QComboBox *ClassTestsCombo = nullptr;
    QLabel *QuestLabel = nullptr;
    QLabel *RAnsvLabel = nullptr;
    QLabel *NRAnsvLabel = nullptr;
    QGroupBox *QuestGroup = nullptr;
    QPlainTextEdit *QuestMemo = nullptr;
    QGroupBox *AnsvGroup = nullptr;
    std::array<QPlainTextEdit *, 4> AnsvMemo{};
    std::array<QPushButton *, 4> YesBtn{};
    std::array<QToolButton *, 4> GoBtn{};
    QPushButton *ExitBtn = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void ClassTestsComboChange(int index);
    void showQuestion();
    void showLabels();
    void setAnswering(bool on);
    void watchKeys(QWidget *widget);

    QuizChapter m_quiz;
    TfmRightAnswer *m_ownAnswer = nullptr;
};

} // namespace lineo
