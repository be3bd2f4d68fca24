#pragma once
// A read-only view of a family-list document that lays out only the paragraphs on the screen.
// A paragraph not yet laid out counts a line per line break (more for a line surely wider
// than the view), so the scroll range is known at once; it corrects its height when it is
// laid out.
// Links report clicks (the view follows none itself); text can be selected and copied.

#include "familylist/ui/rospisdocument.h"

#include <QAbstractScrollArea>
#include <memory>
#include <unordered_map>
#include <vector>

class QTextLayout;
class QUrl;

namespace lineo {

class RospisView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit RospisView(QWidget *parent = nullptr);
    ~RospisView() override;

    void setHtml(QStringView html);
    void setPlainText(const QString &text);
    const RospisDocument &document() const { return m_doc; }
    QString toPlainText() const { return m_doc.toPlainText(); }

    // The selection as positions in document().text(); start == end when nothing is selected.
    int selectionStart() const { return std::min(m_anchor, m_cursor); }
    int selectionEnd() const { return std::max(m_anchor, m_cursor); }
    QString selectedText() const { return m_doc.plainText(selectionStart(), selectionEnd()); }
    // Selects [start, end) and scrolls it into view.
    void setSelection(int start, int end);
    void selectAll();
    void copy() const;

    // Looks for `text` after the selection (before it, backward) and selects the match.
    bool find(const QString &text, bool backward, bool matchCase);
    // Puts the search start at the document's start or end, without scrolling.
    void moveToStart();
    void moveToEnd();

    // Selects the next (or previous) link after the selection, as Tab does; false at the end.
    bool selectNextLink(bool forward);

    // Scrolls the anchor's line to the top; false when the document has no such anchor.
    bool scrollToAnchor(const QString &name);
    // Scrolls so that the line of pos is on the screen, with context when it was off it.
    void ensureVisible(int pos);

    // The rectangle of the character at pos in viewport coordinates.
    QRect positionRect(int pos);
    // The text position under a viewport point, or -1 off the text; `between` rounds to the
    // nearest gap between characters (for selecting) instead of the character hit.
    int positionAt(const QPoint &point, bool between = false);
    // The link target under a viewport point, empty when there is none.
    QString anchorAt(const QPoint &point);

    // Paragraphs laid out at the moment (a bound on the memory the view holds).
    int laidOutBlocks() const { return int(m_laid.size()); }

signals:
    void anchorClicked(const QUrl &link);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    struct Laid;

    void resetGeometry();
    void estimateHeights();
    int textWidth(int block) const;
    int textLeft(int block) const;
    int gap(int block) const;
    Laid &laid(int block);
    void layoutVisible();
    void setBlockHeight(int block, qint64 height);
    void updateScrollBars();
    void trimCache(int first, int last);
    void setCursorPosition(int anchor, int cursor, bool reveal);

    // Heights by block in a Fenwick tree: the top of a block and the block at a height in
    // O(log n).
    qint64 blockTop(int block) const;
    int blockAtY(qint64 y) const;
    qint64 contentHeight() const;

    RospisDocument m_doc;
    std::vector<qint64> m_tree;      // Fenwick sums of m_heights
    std::vector<qint64> m_heights;   // margin gap plus lines
    std::unordered_map<int, std::unique_ptr<Laid>> m_laid;
    int m_lineHeight = 16;
    int m_layoutWidth = -1;
    int m_anchor = 0;
    int m_cursor = 0;
    bool m_selecting = false;
    QPoint m_pressPoint;
    QString m_pressLink;
};

} // namespace lineo
