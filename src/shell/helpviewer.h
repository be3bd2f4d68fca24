#pragma once
// The manual viewer: a window with a text browser showing <manual folder>/<topic>.html, with
// back, forward, the start page and the contents. Links between pages are file names; a page
// that is not there shows a message page instead, web links open in the browser.

#include <QString>
#include <QWidget>

class QTextBrowser;
class QToolButton;

namespace lineo {

class HelpViewer : public QWidget
{
    Q_OBJECT
public:
    // manualFolder: the folder of the pages (program folder + "manual").
    explicit HelpViewer(const QString &manualFolder, QWidget *parent = nullptr);

    void showTopic(int topic);
    static QString topicFileName(int topic);   // "<topic>.html"
    QString manualFolder() const { return m_folder; }
    QTextBrowser *browser() const { return m_browser; }

    // The message page of a page that is missing.
    static QString missingPageHtml(const QString &fileName);

private:
    void BackBtnClick();
    void ForwardBtnClick();
    void HomeBtnClick();
    void ContentsBtnClick();
    void updateCaption();

    QString m_folder;
    QTextBrowser *m_browser;
    QToolButton *m_back;
    QToolButton *m_forward;
};

} // namespace lineo
