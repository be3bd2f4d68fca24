#include "helpviewer.h"

#include "helptopics.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lineo {

namespace {

// The browser with pages that are not there shown as a message page rather than blank.
class ManualBrowser : public QTextBrowser
{
public:
    using QTextBrowser::QTextBrowser;

    QVariant loadResource(int type, const QUrl &name) override
    {
        if (type == QTextDocument::HtmlResource && name.isLocalFile() && !QFileInfo::exists(name.toLocalFile()))
            return HelpViewer::missingPageHtml(QFileInfo(name.toLocalFile()).fileName());
        return QTextBrowser::loadResource(type, name);
    }
};

QToolButton *navButton(const QString &name, const QString &text, const QString &tip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(tip);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setAutoRaise(true);
    return button;
}

} // namespace

HelpViewer::HelpViewer(const QString &manualFolder, QWidget *parent)
    : QWidget(parent, Qt::Window), m_folder(manualFolder)
{
    setObjectName(u"HelpViewer"_s);
    setWindowTitle(u"Руководство пользователя"_s);
    resize(820, 640);

    m_browser = new ManualBrowser(this);
    m_browser->setObjectName(u"HelpBrowser"_s);
    m_browser->setOpenExternalLinks(true);
    m_browser->setSearchPaths({m_folder});
    // One style sheet for every page, beside the pages.
    QFile css(QDir(m_folder).filePath(u"manual.css"_s));
    if (css.open(QIODevice::ReadOnly))
        m_browser->document()->setDefaultStyleSheet(QString::fromUtf8(css.readAll()));

    m_back = navButton(u"BackBtn"_s, u"◀ Назад"_s, u"Предыдущая страница"_s, this);
    m_forward = navButton(u"ForwardBtn"_s, u"Вперёд ▶"_s, u"Следующая страница"_s, this);
    QToolButton *home = navButton(u"HomeBtn"_s, u"Начало"_s, u"Начальная страница руководства"_s, this);
    QToolButton *contents = navButton(u"ContentsBtn"_s, u"Содержание"_s, u"Содержание руководства"_s, this);
    m_back->setShortcut(QKeySequence(QKeySequence::Back));
    m_forward->setShortcut(QKeySequence(QKeySequence::Forward));
    m_back->setEnabled(false);
    m_forward->setEnabled(false);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(4, 2, 4, 2);
    bar->addWidget(m_back);
    bar->addWidget(m_forward);
    bar->addSpacing(12);
    bar->addWidget(home);
    bar->addWidget(contents);
    bar->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(bar);
    layout->addWidget(m_browser, 1);

    connect(m_back, &QToolButton::clicked, this, &HelpViewer::BackBtnClick);
    connect(m_forward, &QToolButton::clicked, this, &HelpViewer::ForwardBtnClick);
    connect(home, &QToolButton::clicked, this, &HelpViewer::HomeBtnClick);
    connect(contents, &QToolButton::clicked, this, &HelpViewer::ContentsBtnClick);
    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QToolButton::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QToolButton::setEnabled);
    connect(m_browser, &QTextBrowser::sourceChanged, this, &HelpViewer::updateCaption);
}

QString HelpViewer::topicFileName(int topic)
{
    return QString::number(topic) + u".html"_s;
}

QString HelpViewer::missingPageHtml(const QString &fileName)
{
    return u"<html><head><title>Страница не найдена</title></head><body>"
           "<h2>Страница руководства не найдена</h2>"
           "<p>Файл «"_s
           + fileName.toHtmlEscaped()
           + u"» отсутствует в папке руководства программы. Переустановите программу или "
             "откройте <a href=\""_s
           + topicFileName(HelpTopic::Start) + u"\">начальную страницу</a>.</p></body></html>"_s;
}

void HelpViewer::showTopic(int topic)
{
    m_browser->setSource(QUrl::fromLocalFile(QDir(m_folder).filePath(topicFileName(topic))));
}

void HelpViewer::BackBtnClick()
{
    m_browser->backward();
}

void HelpViewer::ForwardBtnClick()
{
    m_browser->forward();
}

void HelpViewer::HomeBtnClick()
{
    showTopic(HelpTopic::Start);
}

void HelpViewer::ContentsBtnClick()
{
    // The start page holds the contents; a separate contents page is used when the manual has one.
    const QString contents = QDir(m_folder).filePath(u"contents.html"_s);
    if (QFileInfo::exists(contents))
        m_browser->setSource(QUrl::fromLocalFile(contents));
    else
        showTopic(HelpTopic::Start);
}

void HelpViewer::updateCaption()
{
    const QString title = m_browser->documentTitle().trimmed();
    setWindowTitle(title.isEmpty() ? u"Руководство пользователя"_s : u"Руководство пользователя — "_s + title);
}

} // namespace lineo
