#include "aboutdialog.h"

#include "linkopener.h"
#include "productinfo.h"

#include "shell/helptopics.h"
#include "shell/mainoperations.h"
#include "shell/messageboxes.h"
#include "db/dataset/databaseinfo.h"
#include "db/dates/datetext.h"
#include "db/sql/jetsql.h"
#include "db/connection/lineodatabase.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSvgRenderer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lineo {

namespace {

QFrame *separatorLine(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QString linkHtml(const QString &href, const QString &text)
{
    return u"<a href=\""_s + href.toHtmlEscaped() + u"\" style=\"color:#0000ff; text-decoration:underline;\">"_s
           + text.toHtmlEscaped() + u"</a>"_s;
}

QLabel *label(const QString &name, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    return l;
}

QPixmap productPicture()
{
    QSvgRenderer renderer(u":/ui/product.svg"_s);
    const QSize size(120, 240);
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    if (renderer.isValid()) {
        QPainter painter(&pixmap);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    return pixmap;
}

} // namespace

QString AboutDialog::versionLine(const QString &version)
{
    return u"Версия Программы : "_s + version;
}

QString AboutDialog::countLine(const QString &count)
{
    return u"Версия базы персон - "_s + count;
}

QString AboutDialog::updateLine(const QString &dateTime)
{
    return u"Дата обновления базы персон: "_s + dateTime;
}

QString AboutDialog::updateText(const QDateTime &changed)
{
    if (!changed.isValid())
        return {};
    // As the system's short date-time form: a midnight time is left out.
    return changed.time() == QTime(0, 0) ? shortDateText(changed.date()) : dateTimeText(changed);
}

AboutDialog::AboutDialog(LineoDatabase *database, QWidget *parent) : QDialog(parent), m_database(database)
{
    setObjectName(u"TFAbout"_s);
    setWindowTitle(u" О программе"_s);
    setModal(true);
    // A fixed dialog: a title and the close button, nothing to minimise or maximise.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    const ProductInfo product = ProductInfo::read();
    m_emailAddress = product.email;
    m_siteAddress = product.site;

    // The coloured panel with the product picture.
    auto *panel = new QFrame(this);
    panel->setObjectName(u"ImagePanel"_s);
    panel->setAutoFillBackground(true);
    QPalette panelPalette = panel->palette();
    panelPalette.setColor(QPalette::Window, QColor(180, 158, 120));
    panel->setPalette(panelPalette);
    auto *picture = label(u"ProductImage"_s, panel);
    picture->setPixmap(productPicture());
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(10, 10, 10, 10);
    panelLayout->addWidget(picture, 0, Qt::AlignCenter);

    auto *name = label(u"ProductName"_s, this);
    name->setText(u"Линеон"_s);
    name->setAlignment(Qt::AlignCenter);
    QFont nameFont = name->font();
    nameFont.setBold(true);
    nameFont.setPointSizeF(nameFont.pointSizeF() * 2.0);
    name->setFont(nameFont);
    name->setStyleSheet(u"color: #800000;"_s);

    m_version = label(u"VersionLabel"_s, this);
    QFont bold = m_version->font();
    bold.setBold(true);
    m_version->setFont(bold);
    m_version->setStyleSheet(u"color: #008080;"_s);
    m_count = label(u"CountLabel"_s, this);
    m_count->setStyleSheet(u"color: #0000ff;"_s);
    m_update = label(u"UpdateLabel"_s, this);

    m_emailCaption = label(u"EmailCaption"_s, this);
    m_emailCaption->setText(u"email :"_s);
    m_emailCaption->setCursor(Qt::PointingHandCursor);
    m_emailCaption->installEventFilter(this);
    m_email = label(u"EmailLabel"_s, this);
    m_email->setText(linkHtml(u"mailto:"_s + m_emailAddress, m_emailAddress));
    m_email->setCursor(Qt::PointingHandCursor);
    auto *siteCaption = label(u"WebCaption"_s, this);
    siteCaption->setText(u"WWW : "_s);
    m_site = label(u"WebLabel"_s, this);
    m_site->setText(linkHtml(m_siteAddress, m_siteAddress));
    m_site->setCursor(Qt::PointingHandCursor);
    for (QLabel *link : {m_email, m_site}) {
        link->setTextFormat(Qt::RichText);
        link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        link->setOpenExternalLinks(false);
    }
    connect(m_email, &QLabel::linkActivated, this, &AboutDialog::EmailLabelClick);
    connect(m_site, &QLabel::linkActivated, this, &AboutDialog::WebLabelClick);

    auto *links = new QGridLayout;
    links->setHorizontalSpacing(6);
    links->addWidget(m_emailCaption, 0, 0);
    links->addWidget(m_email, 0, 1);
    links->addWidget(siteCaption, 1, 0);
    links->addWidget(m_site, 1, 1);
    links->setColumnStretch(1, 1);

    auto *ok = new QPushButton(u"OK"_s, this);
    ok->setObjectName(u"OKBtn"_s);
    ok->setDefault(true);
    auto *help = new QPushButton(u"Справка"_s, this);
    help->setObjectName(u"HelpBtn"_s);
    help->setToolTip(u"Справка об этом окне"_s);
    help->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(help, &QPushButton::clicked, this, &AboutDialog::HelpBtnClick);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(help);

    auto *text = new QVBoxLayout;
    text->setSpacing(8);
    text->addWidget(name);
    text->addWidget(separatorLine(this));
    text->addWidget(m_version);
    text->addWidget(m_count);
    text->addWidget(m_update);
    text->addWidget(separatorLine(this));
    text->addLayout(links);
    text->addStretch(1);
    text->addLayout(buttons);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 12, 12);
    layout->setSpacing(16);
    layout->addWidget(panel);
    auto *right = new QVBoxLayout;
    right->setContentsMargins(0, 12, 0, 0);
    right->addLayout(text);
    layout->addLayout(right, 1);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // F1 opens the window's own page, as the help button does.
    auto *f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this, &AboutDialog::HelpBtnClick);
}

void AboutDialog::refresh()
{
    m_version->setText(versionLine(ProductInfo::programVersion()));

    const DatabaseInfo info(m_database);
    QString count;
    try {
        count = QString::number(info.personCount());
    } catch (const SqlError &error) {
        showErrorBox(this, error.message());
    }
    m_count->setText(countLine(count));

    QString updated;
    try {
        updated = updateText(info.lastUpdate());
    } catch (const SqlError &) {
        // The engine cannot give the date: the line stays without it.
    }
    m_update->setText(updateLine(updated));
}

void AboutDialog::setVisible(bool visible)
{
    // Read before the window comes up, so that an error box of the count comes first.
    if (visible && !isVisible())
        refresh();
    QDialog::setVisible(visible);
}

void AboutDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    centreOnScreen();
}

void AboutDialog::centreOnScreen()
{
    const QScreen *screen = this->screen();
    if (!screen)
        return;
    adjustSize();
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}

bool AboutDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_emailCaption && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        EmailLabelClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void AboutDialog::EmailLabelClick()
{
    LinkOpener::openMail(this, m_emailAddress);
}

void AboutDialog::WebLabelClick()
{
    LinkOpener::openSite(this, m_siteAddress);
}

void AboutDialog::HelpBtnClick()
{
    if (MainOperations *main = MainOperations::instance())
        main->showHelp(HelpTopic::About);
}

} // namespace lineo
