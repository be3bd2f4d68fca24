#include "familylist/ui/tfdialsystrosp.h"

#include "shell/helptopics.h"
#include "shell/mainoperations.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lineo {

TFDialSystRosp::TFDialSystRosp(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"FDialSystRosp"_s);
    setWindowTitle(u" Задание параметров для формирования росписи"_s);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto *top = new QVBoxLayout(this);
    auto *caption = new QLabel(u"Количество колен для построения росписи"_s, this);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    top->addWidget(caption);

    auto *entry = new QHBoxLayout;
    KolenEdit = new QLineEdit(this);
    KolenEdit->setObjectName(u"KolenEdit"_s);
    KolenEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]{0,6}"_s), KolenEdit));
    KolenEdit->setMaximumWidth(80);
    KolenEdit->setAlignment(Qt::AlignRight);
    BoundNote = new QLabel(u"от 1 до %1"_s.arg(MaxGenerations), this);
    BoundNote->setObjectName(u"BoundNote"_s);
    entry->addWidget(KolenEdit);
    entry->addWidget(BoundNote);
    entry->addStretch();
    top->addLayout(entry);

    auto *hint = new QLabel(u"Построение поколенной росписи может занять некоторое время..."_s, this);
    hint->setStyleSheet(u"color: blue"_s);
    top->addWidget(hint);

    auto *buttons = new QHBoxLayout;
    OkBtn = new QPushButton(u"OK"_s, this);
    OkBtn->setObjectName(u"OkBtn"_s);
    OkBtn->setDefault(true);
    CancBtn = new QPushButton(u"Отмена"_s, this);
    CancBtn->setObjectName(u"CancBtn"_s);
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancBtn);
    top->addLayout(buttons);

    connect(KolenEdit, &QLineEdit::textEdited, this, &TFDialSystRosp::KolenEditEdited);
    connect(OkBtn, &QPushButton::clicked, this, &TFDialSystRosp::OkBtnClick);
    connect(CancBtn, &QPushButton::clicked, this, &QDialog::reject);

    top->setSizeConstraint(QLayout::SetFixedSize);
}

void TFDialSystRosp::showEvent(QShowEvent *event)
{
    KolenEdit->setText(u"5"_s);
    KolenEdit->selectAll();
    KolenEdit->setFocus();
    BoundNote->setText(u"от 1 до %1"_s.arg(MaxGenerations));
    BoundNote->setStyleSheet(QString());
    QDialog::showEvent(event);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TFDialSystRosp::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        if (MainOperations *main = MainOperations::instance())
            main->showHelp(HelpTopic::FamilyList);
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFDialSystRosp::KolenEditEdited(const QString &text)
{
    // A count is one byte: larger entries are brought down to the bound, and the note says so.
    if (text.toInt() > MaxGenerations) {
        KolenEdit->setText(QString::number(MaxGenerations));
        BoundNote->setText(u"не более %1 колен"_s.arg(MaxGenerations));
        BoundNote->setStyleSheet(u"color: red"_s);
    }
}

void TFDialSystRosp::OkBtnClick()
{
    const int value = KolenEdit->text().toInt();
    m_generations = value > 0 ? qMin(value, MaxGenerations) : 1;
    accept();
}

} // namespace lineo
