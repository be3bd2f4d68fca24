#include "familylist/ui/tfrospis.h"

#include "familylist/ui/rospislayout.h"
#include "familylist/ui/rospisview.h"
#include "familylist/ui/tfprogress.h"
#include "db/base/error.h"
#include "db/dataset/dataset.h"
#include "db/person/personcaption.h"
#include "shell/appstate.h"
#include "shell/helptopics.h"
#include "shell/mainoperations.h"

#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QShortcut>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lineo {

TFRospis::TFRospis(LineoDatabase *database, const FamilyListRequest &request, QWidget *parent)
    : QWidget(parent), m_database(database)
{
    setObjectName(u"FRospis"_s);
    setWindowTitle(u"Родовая роспись"_s);

    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    WebBrowser1 = new RospisView(this);
    WebBrowser1->setObjectName(u"WebBrowser1"_s);
    WebBrowser1->setContextMenuPolicy(Qt::NoContextMenu);
    top->addWidget(WebBrowser1, 1);

    FindBar = new QWidget(this);
    auto *findRow = new QHBoxLayout(FindBar);
    findRow->setContentsMargins(6, 2, 6, 2);
    findRow->addWidget(new QLabel(u"Найти:"_s, FindBar));
    FindEdit = new QLineEdit(FindBar);
    FindEdit->setObjectName(u"FindEdit"_s);
    FindEdit->setPlaceholderText(u"Текст для поиска"_s);
    FindNextBtn = new QPushButton(u"Далее"_s, FindBar);
    FindPrevBtn = new QPushButton(u"Назад"_s, FindBar);
    MatchCaseBox = new QCheckBox(u"С учетом регистра"_s, FindBar);
    FindStatus = new QLabel(FindBar);
    auto *closeFind = new QToolButton(FindBar);
    closeFind->setText(u"×"_s);
    closeFind->setToolTip(u"Закрыть поиск"_s);
    findRow->addWidget(FindEdit, 1);
    findRow->addWidget(FindNextBtn);
    findRow->addWidget(FindPrevBtn);
    findRow->addWidget(MatchCaseBox);
    findRow->addWidget(FindStatus);
    findRow->addWidget(closeFind);
    FindBar->hide();
    top->addWidget(FindBar);

    auto *panel = new QHBoxLayout;
    panel->setContentsMargins(6, 4, 6, 6);
    FindButton = new QToolButton(this);
    FindButton->setObjectName(u"FindButton"_s);
    FindButton->setText(u"Поиск"_s);
    FindButton->setToolTip(u"Поиск"_s);
    PrintBtn = new QPushButton(u"Печать"_s, this);
    PrintBtn->setObjectName(u"PrintBtn"_s);
    PrintBtn->setToolTip(u"Просмотр/Печать"_s);
    SaveBtn = new QPushButton(u"Сохранить"_s, this);
    SaveBtn->setObjectName(u"SaveBtn"_s);
    SaveBtn->setToolTip(u"Сохранить роспись в файл HTML (Ctrl+S)"_s);
    ExitBtn = new QPushButton(u"Выход"_s, this);
    ExitBtn->setObjectName(u"ExitBtn"_s);
    panel->addWidget(FindButton);
    panel->addWidget(PrintBtn);
    panel->addWidget(SaveBtn);
    panel->addStretch();
    panel->addWidget(ExitBtn);
    top->addLayout(panel);

    connect(WebBrowser1, &RospisView::anchorClicked, this, &TFRospis::followLink);
    connect(FindButton, &QToolButton::clicked, this, &TFRospis::FindButtonClick);
    connect(PrintBtn, &QPushButton::clicked, this, &TFRospis::PrintBtnClick);
    connect(SaveBtn, &QPushButton::clicked, this, &TFRospis::SaveBtnClick);
    connect(ExitBtn, &QPushButton::clicked, this, &QWidget::close);
    connect(FindEdit, &QLineEdit::returnPressed, this, [this] { find(FindEdit->text(), false, MatchCaseBox->isChecked()); });
    connect(FindNextBtn, &QPushButton::clicked, this, [this] { find(FindEdit->text(), false, MatchCaseBox->isChecked()); });
    connect(FindPrevBtn, &QPushButton::clicked, this, [this] { find(FindEdit->text(), true, MatchCaseBox->isChecked()); });
    connect(closeFind, &QToolButton::clicked, FindBar, &QWidget::hide);
    auto *save = new QShortcut(QKeySequence::Save, this);
    connect(save, &QShortcut::activated, this, &TFRospis::SaveBtnClick);
    auto *findKey = new QShortcut(QKeySequence::Find, this);
    connect(findKey, &QShortcut::activated, this, &TFRospis::FindButtonClick);

    TFProgress *progress = TFProgress::current();
    FamilyListBuilder builder(database);
    if (progress)
        builder.setProgress([progress](int percent) { progress->setPercent(percent); });
    try {
        const std::optional<QString> html = builder.build(request);
        if (html) {
            m_document = *html;
            WebBrowser1->setHtml(m_document);
        } else {
            WebBrowser1->setPlainText(u"Персона с кодом %1 не найдена в базе данных."_s.arg(request.personCode));
        }
    } catch (const SqlError &e) {
        WebBrowser1->setPlainText(u"Роспись не построена: ошибка базы данных.\n"_s + QString::fromUtf8(e.what()));
    }
    SaveBtn->setEnabled(!m_document.isEmpty());
    PrintBtn->setEnabled(!m_document.isEmpty());
    TFProgress::finish();
    WebBrowser1->setFocus();
}

QByteArray TFRospis::fileBytes() const
{
    return QByteArray("\xEF\xBB\xBF") + m_document.toUtf8();
}

bool TFRospis::saveTo(const QString &path, QString *error) const
{
    QFile file(path);
    const QByteArray bytes = fileBytes();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush()) {
        if (error)
            *error = u"Не удалось записать файл \"%1\": %2"_s.arg(path, file.errorString());
        return false;
    }
    return true;
}

QString TFRospis::proposedFileName() const
{
    QString name = windowTitle();
    name.replace(QRegularExpression(u"[\\\\/:*?\"<>|]"_s), u"_"_s);
    name = name.simplified();
    if (name.isEmpty())
        name = u"Родовая роспись"_s;
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
    return folder + u'/' + name + u".html"_s;
}

qint64 TFRospis::followLink(const QUrl &url)
{
    const QString target = url.toString();
    if (target.startsWith(u'#')) {
        WebBrowser1->scrollToAnchor(target.mid(1));
        return 0;
    }
    bool ok = false;
    const qint64 code = target.toLongLong(&ok);
    if (!ok)
        return 0;
    AppState::instance().currentPersonCode = code;
    try {
        Dataset names(m_database);
        names.openTable(u"Names01"_s);
        if (!names.locate(u"Name_ID"_s, code))
            return 0;
        const QString caption = personCaption(names);
        if (MainOperations *main = MainOperations::instance())
            main->CreateAnketa(caption, code);
    } catch (const SqlError &e) {
        QMessageBox::warning(this, windowTitle(), u"Карточка не открыта: ошибка базы данных.\n"_s + QString::fromUtf8(e.what()));
        return 0;
    }
    return code;
}

bool TFRospis::find(const QString &text, bool backward, bool matchCase)
{
    if (text.isEmpty()) {
        FindStatus->clear();
        return false;
    }
    bool found = WebBrowser1->find(text, backward, matchCase);
    if (!found) {
        // Wrap around once from the other end.
        const int start = WebBrowser1->selectionStart();
        const int end = WebBrowser1->selectionEnd();
        if (backward)
            WebBrowser1->moveToEnd();
        else
            WebBrowser1->moveToStart();
        found = WebBrowser1->find(text, backward, matchCase);
        if (!found) {
            const int scrolled = WebBrowser1->verticalScrollBar()->value();
            WebBrowser1->setSelection(start, end);
            WebBrowser1->verticalScrollBar()->setValue(scrolled);
        }
    }
    FindStatus->setText(found ? QString() : u"Не найдено"_s);
    return found;
}

void TFRospis::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        if (MainOperations *main = MainOperations::instance())
            main->showHelp(HelpTopic::FamilyList);
        return;
    }
    if (event->key() == Qt::Key_Escape && FindBar->isVisible()) {
        FindBar->hide();
        WebBrowser1->setFocus();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TFRospis::FindButtonClick()
{
    FindBar->show();
    FindEdit->setFocus();
    FindEdit->selectAll();
}

void TFRospis::PrintBtnClick()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog preview(&printer, this);
    preview.setWindowTitle(windowTitle());
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter *p) { RospisLayout::print(WebBrowser1->document(), WebBrowser1->font(), p); });
    preview.exec();
}

void TFRospis::SaveBtnClick()
{
    if (m_document.isEmpty())
        return;
    const QString path = QFileDialog::getSaveFileName(this, u"Сохранить роспись"_s, proposedFileName(),
                                                      u"Документ HTML (*.html *.htm)"_s);
    if (path.isEmpty())
        return;
    QString error;
    if (!saveTo(path, &error))
        QMessageBox::warning(this, windowTitle(), error);
}

} // namespace lineo
