#pragma once
// The photo viewer (TFFotoView): the pictures of one person card at window size, one at a
// time, with the description of each beside it. One viewer serves the whole run: a card binds
// it to its pictures and shows it modally; moving here moves the card's current picture, and
// on closing the card refreshes its preview from where the reader stopped.
//
// Each showing starts afresh: caption, display settings (not scaled, centred, proportions
// kept), counter and picture. A picture that does not decode shows the format message and
// leaves the picture before it in view.

#include "db/picture/picture.h"
#include "shell/photoviewerhost.h"
#include "viewer/picturedisplay.h"

#include <QDialog>
#include <QString>

class QAction;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QSplitter;
class QToolBar;

namespace lineo {

class FotoImage;
class PictureBrowser;

class TFFotoView : public QDialog, public PhotoViewerHost
{
    Q_OBJECT
public:
    explicit TFFotoView(QWidget *parent = nullptr);
    ~TFFotoView() override;

    // "Просмотр - " + the card's caption.
    static QString captionOf(const QString &cardCaption);
    // "2 из 5".
    static QString counterText(int position, int count);

    // The card whose pictures the next showing browses; cleared when the viewer closes.
    void bind(PictureBrowser *browser);
    PictureBrowser *browser() const { return m_browser; }

    // PhotoViewerHost: bind and show modally until the reader closes the viewer.
    void showPictures(PictureBrowser *browser) override;

    // The folder of NoImage2.bmp: by default the program folder.
    void setPictureFolder(const QString &folder) { m_pictureFolder = folder; }

    // The picture in view, where it is drawn, and the display settings.
    const Picture &picture() const;
    QRect pictureRect() const;
    PictureDisplay display() const;

    void setVisible(bool visible) override;

private:
    enum class Move { First, Prior, Next, Last };

    void FormActivate();
    void FormClose();
    void NavigatorClick(Move move);
    void ChkBoxClick();
    void ExitBtnClick();

    void buildWindow();
    void ShowCounter();
    void ShowPicture();
    void updateNavigator();
    void centreOnScreen();
    QString placeholderPath() const;

    PictureBrowser *m_browser = nullptr;
    QString m_pictureFolder;

    QToolBar *NavigatorBar;
    QAction *nbFirst;
    QAction *nbPrior;
    QAction *nbNext;
    QAction *nbLast;
    QSplitter *Splitter1;
    QScrollArea *FotoScroll;
    FotoImage *FotoImg;
    QPlainTextEdit *MemosText;
    QCheckBox *StretchChkBox;
    QCheckBox *CenterChkBox;
    QCheckBox *ProportionalChkBox;
    QLabel *ImageLabel;
    QLabel *CounterLabel;
    QPushButton *ExitBtn;
};

} // namespace lineo
