#include "tftests.h"

#include "tfmrightanswer.h"

#include "shell/appstate.h"
#include "shell/helptopics.h"
#include "shell/mainoperations.h"
#include "shell/messageboxes.h"

#include <QCloseEvent>
#include <QAbstractItemView>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lineo {

namespace {

// The picture of the buttons that open what an answer names: a card with a bust.
QIcon answerLinkIcon()
{
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(90, 70, 40), 1.2));
    p.setBrush(QColor(250, 240, 215));
    p.drawRoundedRect(QRectF(2.5, 3.5, 19, 17), 2, 2);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 60, 30));
    p.drawEllipse(QRectF(9, 6.5, 6, 6));
    QPainterPath shoulders;
    shoulders.moveTo(6, 19);
    shoulders.cubicTo(6, 13, 18, 13, 18, 19);
    shoulders.closeSubpath();
    p.drawPath(shoulders);
    return QIcon(pixmap);
}

QPlainTextEdit *readOnlyText(QWidget *parent, const QString &name)
{
    auto *edit = new QPlainTextEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::ClickFocus);
    return edit;
}

} // namespace

TFTests::TFTests(LineoDatabase *database, QWidget *parent) : QWidget(parent), m_quiz(database)
{
    setObjectName(u"FTests"_s);
    setWindowTitle(u"Тестовые задания"_s);
    setAttribute(Qt::WA_DeleteOnClose);

    auto *chapterLabel = new QLabel(u"Выбрать главу : "_s, this);
    ClassTestsCombo = new QComboBox(this);
    ClassTestsCombo->setObjectName(u"ClassTestsCombo"_s);
    ClassTestsCombo->addItems(QuizChapter::chapterTexts());
    ClassTestsCombo->setPlaceholderText(u"Выбор главы"_s);
    ClassTestsCombo->setCurrentIndex(-1);
    ClassTestsCombo->setMinimumWidth(320);
    auto *chapterRow = new QHBoxLayout;
    chapterRow->addWidget(chapterLabel);
    chapterRow->addWidget(ClassTestsCombo);
    chapterRow->addStretch(1);

    QuestLabel = new QLabel(this);
    QuestLabel->setObjectName(u"QuestLabel"_s);
    RAnsvLabel = new QLabel(this);
    RAnsvLabel->setObjectName(u"RAnsvLabel"_s);
    NRAnsvLabel = new QLabel(this);
    NRAnsvLabel->setObjectName(u"NRAnsvLabel"_s);
    const auto tint = [](QLabel *label, const QColor &color) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, color);
        label->setPalette(palette);
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    };
    tint(QuestLabel, palette().color(QPalette::WindowText));
    tint(RAnsvLabel, QColor(0, 128, 0));
    tint(NRAnsvLabel, QColor(128, 0, 0));
    auto *status = new QHBoxLayout;
    status->addWidget(QuestLabel, 1);
    status->addWidget(RAnsvLabel, 1);
    status->addWidget(NRAnsvLabel, 1);

    QuestGroup = new QGroupBox(u" Вопрос :  "_s, this);
    QuestGroup->setObjectName(u"QuestGroup"_s);
    QuestMemo = readOnlyText(QuestGroup, u"QuestMemo"_s);
    auto *questLayout = new QVBoxLayout(QuestGroup);
    questLayout->addWidget(QuestMemo);

    AnsvGroup = new QGroupBox(u" Ответы :  "_s, this);
    AnsvGroup->setObjectName(u"AnsvGroup"_s);
    auto *answers = new QGridLayout(AnsvGroup);
    const QIcon linkIcon = answerLinkIcon();
    for (int i = 0; i < 4; ++i) {
        const QString n = QString::number(i + 1);
        AnsvMemo[size_t(i)] = readOnlyText(AnsvGroup, u"AnsvMemo"_s + n);
        AnsvMemo[size_t(i)]->setFixedHeight(AnsvMemo[size_t(i)]->fontMetrics().lineSpacing() * 2 + 14);
        auto *yes = new QPushButton(u"ДА"_s, AnsvGroup);
        yes->setObjectName(u"YesBtn"_s + n);
        yes->setFixedWidth(60);
        YesBtn[size_t(i)] = yes;
        auto *go = new QToolButton(AnsvGroup);
        go->setObjectName(u"GoBtn"_s + n);
        go->setIcon(linkIcon);
        go->setIconSize(QSize(24, 24));
        go->setToolTip(u"Карточка персоны или список рода этого ответа"_s);
        GoBtn[size_t(i)] = go;
        answers->addWidget(AnsvMemo[size_t(i)], i, 0);
        answers->addWidget(yes, i, 1);
        answers->addWidget(go, i, 2);
        connect(yes, &QPushButton::clicked, this, [this, i] { CheckAnswer(i + 1); });
        connect(go, &QToolButton::clicked, this, [this, i] { GoPerson(i + 1); });
    }
    answers->setColumnStretch(0, 1);

    ExitBtn = new QPushButton(u"Выход"_s, this);
    ExitBtn->setObjectName(u"ExitBtn"_s);
    ExitBtn->setMinimumWidth(110);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(ExitBtn);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(chapterRow);
    layout->addLayout(status);
    layout->addWidget(QuestGroup, 1);
    layout->addWidget(AnsvGroup);
    layout->addLayout(bottom);

    connect(ClassTestsCombo, &QComboBox::activated, this, &TFTests::ClassTestsComboChange);
    connect(ExitBtn, &QPushButton::clicked, this, &QWidget::close);

    // The window sees keys before its controls.
    watchKeys(this);
    for (QWidget *child : findChildren<QWidget *>())
        watchKeys(child);

    QuestGroup->setEnabled(false);
    AnsvGroup->setEnabled(false);
    showLabels();
}

TFTests::~TFTests() = default;

void TFTests::watchKeys(QWidget *widget)
{
    widget->installEventFilter(this);
}

bool TFTests::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::ShortcutOverride || type == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // The chapter box's open list keeps its own Esc.
        const bool listOpen = ClassTestsCombo && ClassTestsCombo->view() && ClassTestsCombo->view()->isVisible();
        // F1 is left to the main window: the start page of the manual, as in every child window.
        if (key == Qt::Key_Escape && !listOpen) {
            if (type == QEvent::ShortcutOverride) {
                event->accept();
                return true;
            }
            close();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TFTests::closeEvent(QCloseEvent *event)
{
    m_quiz.close();
    QWidget::closeEvent(event);
}

TfmRightAnswer *TFTests::answerWindow()
{
    if (TfmRightAnswer *shared = TfmRightAnswer::instance())
        return shared;
    if (!m_ownAnswer)
        m_ownAnswer = new TfmRightAnswer(this);
    return m_ownAnswer;
}

void TFTests::ClassTestsComboChange(int index)
{
    if (index >= 0)
        chooseChapter(index + 1);
}

void TFTests::chooseChapter(int chapter)
{
    if (ClassTestsCombo->currentIndex() != chapter - 1)
        ClassTestsCombo->setCurrentIndex(chapter - 1);
    try {
        m_quiz.openChapter(chapter);
    } catch (const SqlError &e) {
        m_quiz.close();
        QuestGroup->setEnabled(false);
        AnsvGroup->setEnabled(false);
        showQuestion();
        showLabels();
        showErrorBox(this, e.message());
        return;
    }
    QuestGroup->setEnabled(true);
    AnsvGroup->setEnabled(true);
    setAnswering(m_quiz.canAnswer());
    showQuestion();
    showLabels();
}

void TFTests::showQuestion()
{
    const QuizQuestion q = m_quiz.current();
    QuestMemo->setPlainText(q.question);
    for (size_t i = 0; i < 4; ++i)
        AnsvMemo[i]->setPlainText(q.answers[i]);
}

void TFTests::showLabels()
{
    const QuizChapter::Labels labels = m_quiz.labels();
    QuestLabel->setText(labels.question);
    RAnsvLabel->setText(labels.right);
    NRAnsvLabel->setText(labels.wrong);
}

void TFTests::setAnswering(bool on)
{
    for (QPushButton *yes : YesBtn)
        yes->setEnabled(on);
}

void TFTests::CheckAnswer(int k)
{
    if (!m_quiz.canAnswer())
        return;
    const bool right = m_quiz.checkAnswer(k) == QuizChapter::Verdict::Right;

    TfmRightAnswer *answer = answerWindow();
    answer->setVerdict(right, m_quiz.current().rightAnswerText);
    const QMetaObject::Connection go = connect(answer, &TfmRightAnswer::goRequested, this, [this] { GoPerson(0); });
    answer->exec();
    disconnect(go);

    if (m_quiz.next()) {
        showQuestion();
        showLabels();
        return;
    }
    setAnswering(false);
    showLabels();
    showInformation(this, u"Все вопросы в данной главе пройдены!"_s);
}

void TFTests::GoPerson(int k)
{
    QuizLink link;
    try {
        link = m_quiz.link(k);
    } catch (const SqlError &e) {
        showErrorBox(this, e.message());
        return;
    }
    MainOperations *main = MainOperations::instance();
    if (!main)
        return;
    switch (link.kind) {
    case QuizLink::Person:
        AppState::instance().currentPersonCode = link.code;
        main->CreateAnketa(link.caption, link.code);
        break;
    case QuizLink::Dynasty:
        main->CreateKings(link.caption, link.code, 2);
        break;
    case QuizLink::None:
        break;
    }
}

} // namespace lineo
