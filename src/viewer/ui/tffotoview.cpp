/*
 * Runs the modal photo window over the pictures a card supplies through PictureBrowser.
 * showPictures binds the browser and enters exec; setVisible fills the window just before it
 * appears and tells the card when it is hidden. The navigator turns a click into a 1-based
 * position for the browser, then counter, description and picture are read back from it, so the
 * viewer keeps no position of its own. The browser is borrowed, not owned, and must outlive the
 * showing.
 */
#include "tffotoview.h"

#include "fotoimage.h"

#include "shell/helptopics.h"
#include "shell/mainoperations.h"
#include "shell/messageboxes.h"
#include "db/connection/programfolder.h"
#include "db/picture/imgdb.h"
#include "viewer/picturebrowser.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

// Stays outside the namespace because Q_INIT_RESOURCE cannot be used inside one. The explicit call
// keeps the resources available when they are linked from a static library.
static void initViewerResources()
{
    Q_INIT_RESOURCE(lineo_viewer_ui);
}

namespace lineo {

namespace {

constexpr QSize InitialSize(800, 600);

} // namespace

QString TFFotoView::captionOf(const QString &cardCaption)
{
    return u"Просмотр - "_s + cardCaption;
}

QString TFFotoView::counterText(int position, int count)
{
    return QString::number(position) + u" из "_s + QString::number(count);
}

TFFotoView::TFFotoView(QWidget *parent) : QDialog(parent), m_pictureFolder(programFolder())
{
    // Comes before buildWindow, which takes the navigator icons from the resource paths.
    initViewerResources();
    setObjectName(u"TFFotoView"_s);
    setModal(true);
    // Resizable and maximisable; no minimise button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    buildWindow();
    resize(InitialSize);

    auto *f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this, [] {
        // Without a main operations instance F1 does nothing.
        if (MainOperations *main = MainOperations::instance())
            main->showHelp(HelpTopic::PhotoViewer);
    });
}

TFFotoView::~TFFotoView()
{
    // Clears the shared instance only if it is this viewer: it must not point at a destroyed
    // object, yet another viewer registered since has to stay.
    if (PhotoViewerHost::instance() == this)
        PhotoViewerHost::setInstance(nullptr);
}

// Assigns all the widget pointers, which the header leaves uninitialised, so it has to run before
// any method that uses them. The layout goes from top to bottom: navigator, splitter, status row,
// exit button.
void TFFotoView::buildWindow()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 6);
    layout->setSpacing(0);

    NavigatorBar = new QToolBar(this);
    NavigatorBar->setObjectName(u"NavigatorBar"_s);
    NavigatorBar->setIconSize(QSize(18, 18));
    NavigatorBar->setMovable(false);
    // The hint doubles as the action's text. Each action captures its own Move by value, so one
    // handler serves all four.
    const auto navigatorButton = [this](const QString &name, const QString &icon, const QString &hint, Move move) {
        QAction *action = NavigatorBar->addAction(QIcon(u":/viewer/"_s + icon + u".svg"_s), hint);
        action->setObjectName(name);
        action->setToolTip(hint);
        connect(action, &QAction::triggered, this, [this, move] { NavigatorClick(move); });
        return action;
    };
    nbFirst = navigatorButton(u"nbFirst"_s, u"nav-first"_s, u"Первая"_s, Move::First);
    nbPrior = navigatorButton(u"nbPrior"_s, u"nav-prior"_s, u"Предыдущая"_s, Move::Prior);
    nbNext = navigatorButton(u"nbNext"_s, u"nav-next"_s, u"Следующая"_s, Move::Next);
    nbLast = navigatorButton(u"nbLast"_s, u"nav-last"_s, u"Последняя"_s, Move::Last);
    layout->addWidget(NavigatorBar);

    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(u"Splitter1"_s);
    Splitter1->setChildrenCollapsible(false);
    Splitter1->setHandleWidth(5);

    FotoScroll = new QScrollArea(Splitter1);
    FotoScroll->setObjectName(u"FotoScroll"_s);
    // The image widget follows the viewport, which lets a picture be fitted and centred in it;
    // scroll bars come up only when the widget's minimum size exceeds the viewport.
    FotoScroll->setWidgetResizable(true);
    FotoScroll->setFrameShape(QFrame::StyledPanel);
    FotoScroll->setFrameShadow(QFrame::Sunken);
    // Created without a parent, as setWidget hands ownership to the scroll area.
    FotoImg = new FotoImage;
    FotoScroll->setWidget(FotoImg);

    MemosText = new QPlainTextEdit(Splitter1);
    MemosText->setObjectName(u"MemosText"_s);
    MemosText->setReadOnly(true);
    MemosText->setMinimumWidth(60);
    // The information colours of hints.
    QPalette memoPalette = MemosText->palette();
    memoPalette.setColor(QPalette::Base, memoPalette.color(QPalette::ToolTipBase));
    memoPalette.setColor(QPalette::Text, memoPalette.color(QPalette::ToolTipText));
    MemosText->setPalette(memoPalette);

    Splitter1->addWidget(FotoScroll);
    Splitter1->addWidget(MemosText);
    // Extra width on resizing goes to the picture, while the description keeps its own.
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 0);
    // 600 to 200 for the initial width of 800; the splitter adjusts these to the space it really
    // gets.
    Splitter1->setSizes({InitialSize.width() * 3 / 4, InitialSize.width() / 4});
    auto *middle = new QVBoxLayout;
    middle->setContentsMargins(4, 0, 4, 0);
    middle->setSpacing(4);
    middle->addWidget(Splitter1, 1);
    layout->addLayout(middle, 1);

    auto *status = new QFrame(this);
    status->setObjectName(u"StatusPanel"_s);
    status->setFrameShape(QFrame::StyledPanel);
    status->setFrameShadow(QFrame::Raised);
    auto *statusRow = new QHBoxLayout(status);
    statusRow->setContentsMargins(8, 4, 8, 4);
    statusRow->setSpacing(16);
    const auto checkBox = [this, status, statusRow](const QString &name, const QString &text) {
        auto *box = new QCheckBox(text, status);
        box->setObjectName(name);
        // Connected to clicked, which setChecked does not emit: FormActivate can reset the boxes
        // one by one without applying half-reset settings.
        connect(box, &QCheckBox::clicked, this, &TFFotoView::ChkBoxClick);
        statusRow->addWidget(box);
        return box;
    };
    StretchChkBox = checkBox(u"StretchChkBox"_s, u"Масштабировать"_s);
    CenterChkBox = checkBox(u"CenterChkBox"_s, u"Центрировать"_s);
    ProportionalChkBox = checkBox(u"ProportionalChkBox"_s, u"Сохранять пропорции"_s);
    statusRow->addStretch(1);
    auto *counterRow = new QHBoxLayout;
    counterRow->setSpacing(0);
    ImageLabel = new QLabel(u"Изображение  №  "_s, status);
    ImageLabel->setObjectName(u"ImageLabel"_s);
    counterRow->addWidget(ImageLabel);
    CounterLabel = new QLabel(status);
    CounterLabel->setObjectName(u"CounterLabel"_s);
    QFont bold = CounterLabel->font();
    bold.setBold(true);
    CounterLabel->setFont(bold);
    counterRow->addWidget(CounterLabel);
    statusRow->addLayout(counterRow);
    middle->addWidget(status);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(8, 6, 8, 0);
    buttons->addStretch(1);
    ExitBtn = new QPushButton(u"Выйти"_s, this);
    ExitBtn->setObjectName(u"ExitBtn"_s);
    ExitBtn->setDefault(true);
    ExitBtn->setMinimumWidth(90);
    connect(ExitBtn, &QPushButton::clicked, this, &TFFotoView::ExitBtnClick);
    buttons->addWidget(ExitBtn);
    buttons->addStretch(1);
    layout->addLayout(buttons);
}

void TFFotoView::bind(PictureBrowser *browser)
{
    m_browser = browser;
}

void TFFotoView::showPictures(PictureBrowser *browser)
{
    bind(browser);
    // exec shows the dialog through setVisible and returns after the window is hidden, by which
    // time FormClose has already run.
    exec();
}

const Picture &TFFotoView::picture() const
{
    return FotoImg->picture();
}

QRect TFFotoView::pictureRect() const
{
    return FotoImg->pictureRect();
}

PictureDisplay TFFotoView::display() const
{
    return FotoImg->display();
}

// Catches both ends of a showing, however it is started or ended. Comparing with the earlier
// visibility keeps a repeated show from resetting the settings, and a repeated hide from
// refreshing the card again.
void TFFotoView::setVisible(bool visible)
{
    const bool wasVisible = isVisible();
    // Filled before the window comes up, so that a message about the picture comes first.
    if (visible && !wasVisible) {
        FormActivate();
        // A window still maximised from the last showing is left where it is.
        if (!isMaximized())
            centreOnScreen();
    }
    QDialog::setVisible(visible);
    // Runs after the base call, so the window is already hidden when the card refreshes its
    // preview.
    if (!visible && wasVisible)
        FormClose();
}

void TFFotoView::FormActivate()
{
    setWindowTitle(captionOf(m_browser ? m_browser->caption() : QString()));
    StretchChkBox->setChecked(false);
    CenterChkBox->setChecked(true);
    ProportionalChkBox->setChecked(true);
    // Set directly because the setChecked calls above do not reach ChkBoxClick; the values must
    // match the three boxes.
    FotoImg->setDisplay(PictureDisplay{false, true, true});
    // A picture of the last showing is not this card's.
    FotoImg->setPicture(Picture());
    ShowCounter();
    ShowPicture();
    ExitBtn->setFocus();
}

void TFFotoView::FormClose()
{
    PictureBrowser *browser = m_browser;
    // Cleared before the card is called, so that nothing it triggers finds a browser here; the
    // next showing has to bind one again.
    m_browser = nullptr;
    if (browser)
        browser->PrevImgFromBase();
}

void TFFotoView::NavigatorClick(Move move)
{
    // Besides skipping a card without pictures, this keeps the clamp below valid, since its upper
    // bound must not be less than 1.
    if (!m_browser || m_browser->count() <= 0)
        return;
    const int count = m_browser->count();
    const int position = m_browser->position();
    int target = position;
    switch (move) {
    case Move::First:
        target = 1;
        break;
    case Move::Prior:
        target = position - 1;
        break;
    case Move::Next:
        target = position + 1;
        break;
    case Move::Last:
        target = count;
        break;
    }
    // Next on 5 of 5 asks for 6 and stays at 5, without a setPosition call. Prior at position 0
    // asks for -1 and lands on 1.
    target = std::clamp(target, 1, count);
    if (target != position)
        m_browser->setPosition(target);
    // Both read the browser's current row, so they must follow setPosition.
    ShowCounter();
    ShowPicture();
}

void TFFotoView::ChkBoxClick()
{
    // The order is that of PictureDisplay's fields: scaled, centred, proportional.
    FotoImg->setDisplay(PictureDisplay{StretchChkBox->isChecked(), CenterChkBox->isChecked(),
                                       ProportionalChkBox->isChecked()});
}

void TFFotoView::ExitBtnClick()
{
    // Closing a QDialog hides it, so this takes the same way through setVisible and FormClose as
    // Esc or the frame's close button.
    close();
}

void TFFotoView::ShowCounter()
{
    const int count = m_browser ? m_browser->count() : 0;
    const int position = m_browser ? m_browser->position() : 0;
    CounterLabel->setText(counterText(position, count));
    // Line ends as stored (CR LF) would otherwise make two breaks each.
    QString memos = m_browser ? m_browser->memos() : QString();
    memos.replace(u"\r\n"_s, u"\n"_s);
    // Lone carriage returns come second: replaced first, they would turn each CR LF into two line
    // feeds.
    memos.replace(u'\r', u'\n');
    MemosText->setPlainText(memos);
    updateNavigator();
}

// A null field shows the placeholder file instead; any other value goes to the decoder. Without a
// browser the field counts as null.
void TFFotoView::ShowPicture()
{
    const QVariant foto = m_browser ? m_browser->foto() : QVariant();
    if (foto.isNull()) {
        Picture placeholder;
        if (!ImgDB::LoadImgFromFile(placeholder, placeholderPath())) {
            // Emptied before the box opens, so that the preceding picture is not left in view
            // beside the message.
            FotoImg->setPicture(Picture());
            showErrorBox(this, u"Не удается открыть файл \"%1\"."_s.arg(QDir::toNativeSeparators(placeholderPath())));
            return;
        }
        FotoImg->setPicture(placeholder);
        return;
    }
    // Starts from the picture in view, so whatever the loader leaves untouched stays shown. At the
    // first picture of a showing that is the empty one set by FormActivate.
    Picture picture = FotoImg->picture();
    ImgDB::LoadImgFromField(picture, foto);
    FotoImg->setPicture(picture);
}

// First and previous are off on the first picture, next and last on the last.
void TFFotoView::updateNavigator()
{
    // Without pictures all four are off. At position 0 of 5 the first two are off and the last two
    // on, so Next leads to picture 1.
    const int count = m_browser ? m_browser->count() : 0;
    const int position = m_browser ? m_browser->position() : 0;
    nbFirst->setEnabled(count > 0 && position > 1);
    nbPrior->setEnabled(count > 0 && position > 1);
    nbNext->setEnabled(count > 0 && position < count);
    nbLast->setEnabled(count > 0 && position < count);
}

void TFFotoView::centreOnScreen()
{
    // The owner's screen decides, so that on several monitors the viewer opens where the card is.
    QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr;
    const QScreen *screen = owner ? owner->screen() : this->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // An 800x600 window on an available area of 1280x560 becomes 800x560. The frame is measured
    // afterwards, as its size depends on this.
    if (width() > area.width() || height() > area.height())
        resize(size().boundedTo(area.size()));
    QRect frame = frameGeometry();
    frame.moveCenter(area.center());
    move(frame.topLeft());
}

QString TFFotoView::placeholderPath() const
{
    QString folder = m_pictureFolder;
    // An empty folder gets no separator: the bare file name is then relative to the current
    // directory, while a leading slash would point at the root.
    if (!folder.isEmpty() && !folder.endsWith(u'/') && !folder.endsWith(u'\\'))
        folder += u'/';
    return folder + ImgDB::placeholderFileName(ImgDB::Placeholder::Elsewhere);
}

} // namespace lineo
