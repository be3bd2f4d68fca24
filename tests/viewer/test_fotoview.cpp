// The photo viewer driven as a reader drives it, over a fake card with pictures made here:
// what each showing starts with, the navigator, the check boxes, closing back to the card, a
// picture that does not decode, the placeholder, F1 and the registration for the cards.
#include "viewer/ui/tffotoview.h"

#include "shell/helptopics.h"
#include "shell/mainoperations.h"
#include "shell/photoviewerhost.h"
#include "db/picture/imgdb.h"
#include "viewer/picturebrowser.h"
#include "viewer/picturedisplay.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace lineo;
using namespace Qt::StringLiterals;

namespace {

class WidgetApplication : public ::testing::Environment
{
public:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "test_fotoview";
        static char *argv[] = {name, nullptr};
        m_app = new QApplication(argc, argv);
    }
    void TearDown() override { delete m_app; }

private:
    QApplication *m_app = nullptr;
};
const auto *const app = ::testing::AddGlobalTestEnvironment(new WidgetApplication);

const QColor Red(200, 30, 30), Green(30, 170, 60), Blue(40, 60, 200), Grey(128, 128, 128), Yellow(230, 220, 40);

QByteArray imageFile(const QColor &color, const char *format, QSize size = {120, 80})
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

bool near(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24
           && std::abs(a.blue() - b.blue()) < 24;
}

// The pictures of one card, as the card gives them to the viewer.
class FakeCard : public PictureBrowser
{
public:
    struct Row
    {
        QVariant foto;
        QString memos;
    };
    FakeCard(QString caption, std::vector<Row> rows, int position = 1)
        : m_caption(std::move(caption)), m_rows(std::move(rows)), m_position(m_rows.empty() ? 0 : position)
    {}

    QString caption() const override { return m_caption; }
    int count() const override { return int(m_rows.size()); }
    int position() const override { return m_position; }
    void setPosition(int k) override
    {
        if (k >= 1 && k <= count())
            m_position = k;
        moves.push_back(k);
    }
    QVariant foto() const override { return m_position > 0 ? m_rows[size_t(m_position - 1)].foto : QVariant(); }
    QString memos() const override { return m_position > 0 ? m_rows[size_t(m_position - 1)].memos : QString(); }
    void PrevImgFromBase() override { previewPositions.push_back(m_position); }

    std::vector<int> moves;
    std::vector<int> previewPositions;   // the position at each PrevImgFromBase

private:
    QString m_caption;
    std::vector<Row> m_rows;
    int m_position;
};

FakeCard fiveCard(int position = 1)
{
    return FakeCard(u"Ярослав Владимирович Мудрый"_s,
                    {{imageFile(Red, "JPG"), u"Первая"_s},
                     {imageFile(Green, "BMP"), u"Вторая"_s},
                     {imageFile(Blue, "JPG"), u"Третья"_s},
                     {imageFile(Grey, "BMP"), u"Четвёртая\r\nв две строки"_s},
                     {imageFile(Red, "BMP"), u"Пятая"_s}},
                    position);
}

class FakeMain : public MainOperations
{
public:
    FakeMain() { setInstance(this); }
    ~FakeMain() override { setInstance(nullptr); }
    LineoDatabase *database() override { return nullptr; }
    QWidget *CreateSearchForm(const QString &) override { return nullptr; }
    QWidget *CreateAnketa(const QString &, qint64) override { return nullptr; }
    QWidget *CreateKings(const QString &, qint64, int) override { return nullptr; }
    QWidget *CreateTests(const QString &) override { return nullptr; }
    QWidget *CreateRospis(const QString &) override { return nullptr; }
    QList<QWidget *> childWindows() const override { return {}; }
    QWidget *findChildWindow(const QString &) const override { return nullptr; }
    void showHelp(int topic) override { topics.push_back(topic); }
    std::vector<int> topics;
};

class FotoViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        QFile placeholder(QDir(m_folder.path()).filePath(u"NoImage2.bmp"_s));
        ASSERT_TRUE(placeholder.open(QIODevice::WriteOnly));
        placeholder.write(imageFile(Yellow, "BMP", {90, 90}));
        placeholder.close();
        ImgDB::setMessageHandler([this](const QString &message) { m_messages.push_back(message); });
        m_view = std::make_unique<TFFotoView>();
        m_view->setPictureFolder(m_folder.path());
    }
    void TearDown() override
    {
        m_view.reset();
        ImgDB::setMessageHandler({});
    }

    void open(PictureBrowser *card)
    {
        m_view->bind(card);
        m_view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
    }
    template <class T> T *child(const char *name) const
    {
        T *w = m_view->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QToolButton *navigator(const char *action) const
    {
        auto *bar = child<QToolBar>("NavigatorBar");
        return qobject_cast<QToolButton *>(bar->widgetForAction(child<QAction>(action)));
    }
    void click(const char *action) const { QTest::mouseClick(navigator(action), Qt::LeftButton); }
    QString counter() const { return child<QLabel>("CounterLabel")->text(); }
    QColor shownColour() const { return m_view->picture().image().pixelColor(m_view->picture().size().width() / 2, m_view->picture().size().height() / 2); }
    // The colour in the middle of the picture area as it is painted.
    QColor paintedColour() const
    {
        const QRect r = m_view->pictureRect();
        QWidget *image = child<QWidget>("FotoImage");
        return image->grab().toImage().pixelColor(r.center());
    }

    QTemporaryDir m_folder;
    std::unique_ptr<TFFotoView> m_view;
    std::vector<QString> m_messages;
};

TEST_F(FotoViewTest, EachShowingStartsWithTheCaptionSettingsCounterAndPicture)
{
    FakeCard card = fiveCard(2);
    m_view->move(0, 0);
    m_view->resize(640, 420);   // smaller than the screen, to be centred on it
    open(&card);

    EXPECT_EQ(m_view->windowTitle(), u"Просмотр - Ярослав Владимирович Мудрый"_s);
    EXPECT_TRUE(m_view->isModal());
    const Qt::WindowFlags flags = m_view->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);

    EXPECT_FALSE(child<QCheckBox>("StretchChkBox")->isChecked());
    EXPECT_TRUE(child<QCheckBox>("CenterChkBox")->isChecked());
    EXPECT_TRUE(child<QCheckBox>("ProportionalChkBox")->isChecked());
    EXPECT_EQ(child<QCheckBox>("StretchChkBox")->text(), u"Масштабировать"_s);
    EXPECT_EQ(child<QCheckBox>("CenterChkBox")->text(), u"Центрировать"_s);
    EXPECT_EQ(child<QCheckBox>("ProportionalChkBox")->text(), u"Сохранять пропорции"_s);
    EXPECT_EQ(m_view->display(), (PictureDisplay{false, true, true}));

    EXPECT_EQ(child<QLabel>("ImageLabel")->text(), u"Изображение  №  "_s);
    EXPECT_EQ(counter(), u"2 из 5"_s);
    EXPECT_EQ(child<QPushButton>("ExitBtn")->text(), u"Выйти"_s);
    EXPECT_EQ(child<QPlainTextEdit>("MemosText")->toPlainText(), u"Вторая"_s);
    EXPECT_TRUE(child<QPlainTextEdit>("MemosText")->isReadOnly());
    EXPECT_TRUE(near(shownColour(), Green));
    EXPECT_TRUE(near(paintedColour(), Green));

    // Only the four moves, with their hints.
    auto *bar = child<QToolBar>("NavigatorBar");
    QStringList hints;
    for (QAction *a : bar->actions())
        hints << a->toolTip();
    EXPECT_EQ(hints, (QStringList{u"Первая"_s, u"Предыдущая"_s, u"Следующая"_s, u"Последняя"_s}));

    // The picture on the left, the description behind a splitter on the right, in the
    // colours of hints.
    auto *memo = child<QPlainTextEdit>("MemosText");
    auto *scroll = child<QScrollArea>("FotoScroll");
    EXPECT_LT(scroll->geometry().right(), memo->geometry().left());
    EXPECT_EQ(memo->palette().color(QPalette::Base), memo->palette().color(QPalette::ToolTipBase));

    // Centred on the screen.
    const QRect screen = m_view->screen()->availableGeometry();
    EXPECT_LE(std::abs(m_view->frameGeometry().center().x() - screen.center().x()), 2);
    EXPECT_LE(std::abs(m_view->frameGeometry().center().y() - screen.center().y()), 2);

    // The reader changes every setting and closes; the next showing starts afresh.
    child<QCheckBox>("StretchChkBox")->click();
    child<QCheckBox>("CenterChkBox")->click();
    child<QCheckBox>("ProportionalChkBox")->click();
    EXPECT_EQ(m_view->display(), (PictureDisplay{true, false, false}));
    child<QPushButton>("ExitBtn")->click();
    EXPECT_FALSE(m_view->isVisible());
    FakeCard other(u"Анна Ярославна"_s, {{imageFile(Blue, "BMP"), u"Портрет"_s}});
    open(&other);
    EXPECT_EQ(m_view->windowTitle(), u"Просмотр - Анна Ярославна"_s);
    EXPECT_EQ(m_view->display(), (PictureDisplay{false, true, true}));
    EXPECT_FALSE(child<QCheckBox>("StretchChkBox")->isChecked());
    EXPECT_TRUE(child<QCheckBox>("CenterChkBox")->isChecked());
    EXPECT_TRUE(child<QCheckBox>("ProportionalChkBox")->isChecked());
    EXPECT_EQ(counter(), u"1 из 1"_s);
    EXPECT_TRUE(near(shownColour(), Blue));
}

TEST_F(FotoViewTest, PersonWithoutPicturesShowsThePlaceholder)
{
    // No rows, and a row whose Foto is NULL.
    FakeCard none(u"Рогнеда"_s, {});
    FakeCard nullFoto(u"Малуша"_s, {{QVariant(), u"Нет изображения"_s}});
    for (FakeCard *card : {&none, &nullFoto}) {
        SCOPED_TRACE(card->caption().toStdString());
        open(card);
        EXPECT_EQ(m_view->picture().size(), QSize(90, 90));
        EXPECT_TRUE(near(shownColour(), Yellow));
        EXPECT_TRUE(near(paintedColour(), Yellow));
        EXPECT_TRUE(m_messages.empty());
        m_view->close();
    }
    EXPECT_EQ(none.previewPositions, std::vector<int>{0});
    EXPECT_EQ(nullFoto.previewPositions, std::vector<int>{1});

    open(&none);
    EXPECT_EQ(counter(), u"0 из 0"_s);
    for (const char *action : {"nbFirst", "nbPrior", "nbNext", "nbLast"})
        EXPECT_FALSE(child<QAction>(action)->isEnabled()) << action;
}

TEST_F(FotoViewTest, NavigatorMovesTheCardAndRefreshesCounterDescriptionAndPicture)
{
    FakeCard card = fiveCard();
    open(&card);
    EXPECT_FALSE(child<QAction>("nbFirst")->isEnabled());
    EXPECT_FALSE(child<QAction>("nbPrior")->isEnabled());
    EXPECT_TRUE(child<QAction>("nbNext")->isEnabled());
    EXPECT_TRUE(child<QAction>("nbLast")->isEnabled());

    struct Step
    {
        const char *button;
        int position;
        QColor colour;
        QString memos;
    };
    const Step steps[] = {
        {"nbNext", 2, Green, u"Вторая"_s},   {"nbNext", 3, Blue, u"Третья"_s}, {"nbLast", 5, Red, u"Пятая"_s},
        {"nbPrior", 4, Grey, u"Четвёртая\nв две строки"_s}, {"nbFirst", 1, Red, u"Первая"_s},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.button);
        click(step.button);
        EXPECT_EQ(card.position(), step.position);
        EXPECT_EQ(counter(), QString::number(step.position) + u" из 5"_s);
        EXPECT_EQ(child<QPlainTextEdit>("MemosText")->toPlainText(), step.memos);
        EXPECT_TRUE(near(shownColour(), step.colour));
        EXPECT_TRUE(near(paintedColour(), step.colour));
        EXPECT_EQ(child<QAction>("nbFirst")->isEnabled(), step.position > 1);
        EXPECT_EQ(child<QAction>("nbLast")->isEnabled(), step.position < 5);
    }
    EXPECT_TRUE(card.previewPositions.empty());
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(FotoViewTest, ClosingLeavesTheCardOnTheLastPictureAndRefreshesItsPreview)
{
    // However the viewer is closed: the button, the window's close, Escape.
    const std::vector<std::pair<const char *, std::function<void(TFFotoView &)>>> closings = {
        {"Выйти", [](TFFotoView &v) { v.findChild<QPushButton *>(u"ExitBtn"_s)->click(); }},
        {"close", [](TFFotoView &v) { v.close(); }},
        {"Escape", [](TFFotoView &v) { QTest::keyClick(&v, Qt::Key_Escape); }},
    };
    for (const auto &[name, closeIt] : closings) {
        SCOPED_TRACE(name);
        FakeCard card = fiveCard();
        open(&card);
        click("nbNext");
        click("nbNext");
        EXPECT_EQ(counter(), u"3 из 5"_s);
        closeIt(*m_view);
        EXPECT_FALSE(m_view->isVisible());
        EXPECT_EQ(card.position(), 3);
        EXPECT_EQ(card.previewPositions, std::vector<int>{3});
        // The binding ends with the showing.
        EXPECT_EQ(m_view->browser(), nullptr);
    }
}

TEST_F(FotoViewTest, CheckBoxesSwitchTheirSettingAtOnce)
{
    // A 120 x 80 picture in the picture area.
    FakeCard card = fiveCard();
    open(&card);
    auto *image = child<QWidget>("FotoImage");
    const QSize area = image->size();
    ASSERT_GT(area.width(), 240);
    ASSERT_GT(area.height(), 160);
    EXPECT_EQ(m_view->pictureRect(), QRect(QPoint((area.width() - 120) / 2, (area.height() - 80) / 2), QSize(120, 80)));

    child<QCheckBox>("StretchChkBox")->click();   // scaled, in proportion
    const QRect fitted = m_view->pictureRect();
    EXPECT_TRUE(fitted.width() == area.width() || fitted.height() == area.height());
    EXPECT_NEAR(double(fitted.width()) / fitted.height(), 1.5, 0.02);
    EXPECT_EQ(fitted.center().x(), QRect(QPoint(0, 0), area).center().x());

    child<QCheckBox>("ProportionalChkBox")->click();   // stretched to the whole area
    EXPECT_EQ(m_view->pictureRect(), QRect(QPoint(0, 0), area));
    const QImage painted = image->grab().toImage();
    for (const QPoint p : {QPoint(1, 1), QPoint(area.width() - 2, area.height() - 2)})
        EXPECT_TRUE(near(painted.pixelColor(p), Red)) << p.x() << "," << p.y();

    child<QCheckBox>("ProportionalChkBox")->click();
    child<QCheckBox>("CenterChkBox")->click();   // in proportion at the top left
    EXPECT_EQ(m_view->pictureRect().topLeft(), QPoint(0, 0));
    child<QCheckBox>("StretchChkBox")->click();   // own size at the top left
    EXPECT_EQ(m_view->pictureRect(), QRect(0, 0, 120, 80));
}

TEST_F(FotoViewTest, LargePictureFitsUnlessShownAtItsOwnSize)
{
    FakeCard card(u"Большая"_s, {{imageFile(Green, "JPG", {3000, 2000}), QString()}});
    open(&card);
    auto *scroll = child<QScrollArea>("FotoScroll");
    const QSize viewport = scroll->viewport()->size();
    // Proportions kept: reduced to fit, no scrolling.
    QRect r = m_view->pictureRect();
    EXPECT_TRUE(r.width() <= viewport.width() && r.height() <= viewport.height());
    EXPECT_NEAR(double(r.width()) / r.height(), 1.5, 0.02);
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());

    // Neither scaled nor in proportion: its own size, and the area scrolls.
    child<QCheckBox>("ProportionalChkBox")->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(m_view->pictureRect().size(), QSize(3000, 2000));
    EXPECT_TRUE(scroll->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(scroll->verticalScrollBar()->isVisible());
}

TEST_F(FotoViewTest, UndecodablePictureShowsTheMessageOnceAndKeepsThePictureBefore)
{
    // The second is a PNG, the third a JPEG without its marker, the fourth a GIF.
    QByteArray noMarker = imageFile(Blue, "JPG");
    noMarker.replace(6, 4, "XXXX");
    FakeCard card(u"Повреждённые"_s, {{imageFile(Red, "JPG"), u"Первая"_s},
                                      {imageFile(Green, "PNG"), u"PNG"_s},
                                      {noMarker, u"Без метки"_s},
                                      {QByteArray("GIF89a\x01\0\x01\0\x80\0\0", 13), u"GIF"_s},
                                      {imageFile(Blue, "BMP"), u"Последняя"_s}});
    open(&card);
    ASSERT_TRUE(near(shownColour(), Red));
    for (int position = 2; position <= 4; ++position) {
        SCOPED_TRACE(position);
        m_messages.clear();
        click("nbNext");
        EXPECT_EQ(m_messages, std::vector<QString>{u"Неправильный формат картинки !"_s});
        EXPECT_EQ(counter(), QString::number(position) + u" из 5"_s);
        EXPECT_TRUE(near(shownColour(), Red));
        EXPECT_TRUE(near(paintedColour(), Red));
        // Repainting and resizing do not decode again.
        m_view->resize(m_view->size() + QSize(20, 10));
        m_view->repaint();
        QCoreApplication::processEvents();
        EXPECT_EQ(m_messages.size(), 1u);
    }
    m_messages.clear();
    click("nbNext");
    EXPECT_TRUE(m_messages.empty());
    EXPECT_TRUE(near(shownColour(), Blue));

    // The first picture of a showing undecodable: nothing of the last showing stays in view.
    m_view->close();
    FakeCard bad(u"Одна плохая"_s, {{imageFile(Green, "PNG"), QString()}});
    m_messages.clear();
    open(&bad);
    EXPECT_EQ(m_messages.size(), 1u);
    EXPECT_TRUE(m_view->picture().isNull());
}

TEST_F(FotoViewTest, MissingPlaceholderIsReported)
{
    QFile::remove(QDir(m_folder.path()).filePath(u"NoImage2.bmp"_s));
    QString text;
    QTimer::singleShot(0, [&text] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            text = box->text();
            box->accept();
        }
    });
    FakeCard card(u"Рогнеда"_s, {});
    open(&card);
    EXPECT_TRUE(text.startsWith(u"Не удается открыть файл"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"NoImage2.bmp"_s));
    EXPECT_TRUE(m_view->picture().isNull());
}

TEST_F(FotoViewTest, RegisteredForTheCardsAndShownModallyUntilClosed)
{
    FakeMain main;
    PhotoViewerHost::setInstance(m_view.get());
    FakeCard card = fiveCard();
    QString caption;
    QTimer::singleShot(0, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        ASSERT_EQ(modal, m_view.get());
        caption = modal->windowTitle();
        EXPECT_TRUE(QTest::qWaitForWindowActive(modal));
        QTest::keyClick(modal, Qt::Key_F1);
        QTest::mouseClick(navigator("nbLast"), Qt::LeftButton);
        child<QPushButton>("ExitBtn")->click();
    });
    PhotoViewerHost::instance()->showPictures(&card);
    EXPECT_EQ(caption, u"Просмотр - Ярослав Владимирович Мудрый"_s);
    EXPECT_EQ(main.topics, std::vector<int>{HelpTopic::PhotoViewer});
    EXPECT_EQ(card.position(), 5);
    EXPECT_EQ(card.previewPositions, std::vector<int>{5});

    m_view.reset();
    EXPECT_EQ(PhotoViewerHost::instance(), nullptr);
}

// Where a picture is drawn, for a table of sizes and settings.
TEST(PictureDisplayTest, Target)
{
    struct Case
    {
        PictureDisplay display;
        QSize picture, area;
        QRect expected;
    };
    const PictureDisplay plain{false, true, true}, scaled{true, true, true}, stretched{true, true, false},
        ownSize{false, true, false}, topLeft{false, false, true}, scaledTopLeft{true, false, true};
    const Case cases[] = {
        {plain, {100, 50}, {300, 200}, {100, 75, 100, 50}},           // small: own size, centred
        {plain, {600, 200}, {300, 200}, {0, 50, 300, 100}},           // large: reduced in proportion
        {plain, {200, 600}, {300, 200}, {117, 0, 66, 200}},           // tall
        {scaled, {100, 50}, {300, 200}, {0, 25, 300, 150}},           // enlarged in proportion
        {scaled, {50, 100}, {300, 200}, {100, 0, 100, 200}},
        {stretched, {100, 50}, {300, 200}, {0, 0, 300, 200}},         // the whole area
        {stretched, {600, 900}, {300, 200}, {0, 0, 300, 200}},
        {ownSize, {600, 400}, {300, 200}, {-150, -100, 600, 400}},    // centred beyond the area
        {ownSize, {100, 50}, {300, 200}, {100, 75, 100, 50}},
        {topLeft, {100, 50}, {300, 200}, {0, 0, 100, 50}},
        {topLeft, {600, 200}, {300, 200}, {0, 0, 300, 100}},
        {scaledTopLeft, {100, 50}, {300, 200}, {0, 0, 300, 150}},
        {stretched, {1000, 1}, {300, 200}, {0, 0, 300, 200}},
        {scaled, {1000, 1}, {300, 200}, {0, 99, 300, 1}},             // never thinner than a pixel
        {scaled, {0, 0}, {300, 200}, {}},
        {scaled, {100, 50}, {0, 200}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.display.scaled << c.display.centred << c.display.proportional << " "
                                        << c.picture.width() << "x" << c.picture.height());
        EXPECT_EQ(c.display.target(c.picture, c.area), c.expected);
    }
}

TEST(FotoViewTexts, CaptionAndCounter)
{
    EXPECT_EQ(TFFotoView::captionOf(u"Олег Святославич "_s), u"Просмотр - Олег Святославич "_s);
    EXPECT_EQ(TFFotoView::counterText(2, 5), u"2 из 5"_s);
    EXPECT_EQ(TFFotoView::counterText(0, 0), u"0 из 0"_s);
}

} // namespace
