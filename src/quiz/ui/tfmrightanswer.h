#pragma once
// The answer window "Ответ": the verdict banner, the explanation of the question just answered,
// "Перейти" to what the right answer names and "Продолжить". One lives for the whole run,
// created at start and reused; the quiz window shows it modally after every answer.

#include <QDialog>

class QLabel;
class QPushButton;
class QTextEdit;

namespace lineo {

class TfmRightAnswer : public QDialog
{
    Q_OBJECT
public:
    explicit TfmRightAnswer(QWidget *parent = nullptr);
    ~TfmRightAnswer() override;

    // The window of the run; null when none is registered (windows tested alone).
    static TfmRightAnswer *instance();
    static void setInstance(TfmRightAnswer *window);

    // What the next showing tells: the verdict and the explanation.
    void setVerdict(bool right, const QString &explanation);
    bool verdictRight() const { return m_right; }

    QLabel *BannerLabel = nullptr;
    QTextEdit *RightAnswerMemo = nullptr;
    QPushButton *GoBtn = nullptr;
    QPushButton *ContinueBtn = nullptr;

signals:
    // "Перейти": the quiz opens what the right answer names; the window stays open.
    void goRequested();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showBanner();

    bool m_right = false;
};

} // namespace lineo
