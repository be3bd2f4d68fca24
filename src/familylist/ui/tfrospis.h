#pragma once
// The family-list window: the document of the family-list builder in a view whose person
// links open cards, with find, print preview, save and exit.

#include "familylist/familylistbuilder.h"
#include "familylist/ui/rospisview.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace lineo {

class LineoDatabase;

class TFRospis : public QWidget
{
    Q_OBJECT
public:
    // Builds the document at once; the progress window, if any, follows the build and is
    // closed when it ends.
    TFRospis(LineoDatabase *database, const FamilyListRequest &request, QWidget *parent = nullptr);

    // Room for a generation's entries at once; the workspace opens the window at this size.
    QSize sizeHint() const override { return {900, 620}; }

    // The document as the builder wrote it; empty when the person is missing or the build failed.
    const QString &document() const { return m_document; }
    // The document as a file: UTF-8 with a byte-order mark so that browsers read it right.
    QByteArray fileBytes() const;
    // Writes fileBytes() to path; a Russian message on failure.
    bool saveTo(const QString &path, QString *error = nullptr) const;
    // The file the save command proposes: the documents folder and the caption.
    QString proposedFileName() const;

    // Follows a link of the document: an anchor of the document scrolls there, a person code
    // opens that person's card. Returns the code opened, or 0.
    qint64 followLink(const QUrl &url);

    // Find in the document from the cursor; false (and the bar says so) when not found.
    bool find(const QString &text, bool backward, bool matchCase);

    RospisView *WebBrowser1 = nullptr;
    QToolButton *FindButton = nullptr;
    QPushButton *PrintBtn = nullptr;
    QPushButton *SaveBtn = nullptr;
    QPushButton *ExitBtn = nullptr;
    QWidget *FindBar = nullptr;
    QLineEdit *FindEdit = nullptr;
    QPushButton *FindNextBtn = nullptr;
    QPushButton *FindPrevBtn = nullptr;
    QCheckBox *MatchCaseBox = nullptr;
    QLabel *FindStatus = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void FindButtonClick();
    void PrintBtnClick();
    void SaveBtnClick();

    LineoDatabase *m_database;
    QString m_document;
};

} // namespace lineo
