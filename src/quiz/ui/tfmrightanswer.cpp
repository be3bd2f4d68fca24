#include "tfmrightanswer.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lineo {

namespace {

QPointer<TfmRightAnswer> &registered()
{
    static QPointer<TfmRightAnswer> window;
    return window;
}

} // namespace

TfmRightAnswer *TfmRightAnswer::instance()
{
    return registered();
}

void TfmRightAnswer::setInstance(TfmRightAnswer *window)
{
    registered() = window;
}

TfmRightAnswer::TfmRightAnswer(QWidget *parent) : QDialog(parent)
{
    setObjectName(u"fmRightAnswer"_s);
    setWindowTitle(u"Ответ"_s);
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);

    BannerLabel = new QLabel(this);
    BannerLabel->setObjectName(u"BannerLabel"_s);
    BannerLabel->setAlignment(Qt::AlignCenter);
    QFont banner = BannerLabel->font();
    banner.setBold(true);
    banner.setPointSizeF(banner.pointSizeF() * 1.5);
    BannerLabel->setFont(banner);

    RightAnswerMemo = new QTextEdit(this);
    RightAnswerMemo->setObjectName(u"RightAnswerMemo"_s);
    RightAnswerMemo->setReadOnly(true);
    RightAnswerMemo->setAcceptRichText(false);
    RightAnswerMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    RightAnswerMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    GoBtn = new QPushButton(u"Перейти"_s, this);
    GoBtn->setObjectName(u"GoBtn"_s);
    GoBtn->setAutoDefault(false);
    ContinueBtn = new QPushButton(u"Продолжить"_s, this);
    ContinueBtn->setObjectName(u"ContinueBtn"_s);
    ContinueBtn->setDefault(true);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(GoBtn);
    buttons->addWidget(ContinueBtn);
    buttons->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(BannerLabel);
    layout->addWidget(RightAnswerMemo, 1);
    layout->addLayout(buttons);

    setFixedSize(520, 320);

    connect(GoBtn, &QPushButton::clicked, this, &TfmRightAnswer::goRequested);
    connect(ContinueBtn, &QPushButton::clicked, this, &QDialog::accept);
}

TfmRightAnswer::~TfmRightAnswer()
{
    if (registered() == this)
        registered() = nullptr;
}

void TfmRightAnswer::setVerdict(bool right, const QString &explanation)
{
    m_right = right;
    RightAnswerMemo->setPlainText(explanation);
    showBanner();
}

void TfmRightAnswer::showBanner()
{
    BannerLabel->setText(m_right ? u"ПРАВИЛЬНЫЙ ОТВЕТ !"_s : u"НЕПРАВИЛЬНЫЙ ОТВЕТ !"_s);
    QPalette palette = BannerLabel->palette();
    palette.setColor(QPalette::WindowText, m_right ? QColor(0, 128, 0) : QColor(255, 0, 0));
    BannerLabel->setPalette(palette);
}

void TfmRightAnswer::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centred on the screen, not on the window that shows it.
    const QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    ContinueBtn->setFocus();
}

} // namespace lineo
