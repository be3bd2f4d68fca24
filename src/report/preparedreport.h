#pragma once
// The pages of a prepared report: every object placed on its page with its final text, its
// look and, for texts, the part of the laid-out content it shows (a text that continues on the
// next page is two objects over one content). paintPage draws a page on any paint device; the
// exports read the same objects.

#include "reporttemplate.h"

#include "db/picture/picture.h"

#include <QFont>
#include <QRectF>
#include <QString>
#include <QTextDocument>
#include <QTextLayout>

#include <memory>
#include <vector>

class QPainter;

namespace lineo::report {

// Laid-out text in report pixels: a plain text (layout) or a rich text (document).
struct TextContent
{
    struct Line
    {
        double top = 0;
        double bottom = 0;
        int block = 0;          // paragraph of a rich text
        int start = 0;          // in the text of the layout or of the block
        int length = 0;
    };
    QString text;
    std::unique_ptr<QTextLayout> layout;
    std::unique_ptr<QTextDocument> document;
    std::vector<Line> lines;
    double width = 0;

    double height() const { return lines.empty() ? 0 : lines.back().bottom; }
    // The text of lines [first, first + count): wrapped lines joined, paragraphs by "\n".
    QString textOf(int first, int count) const;
};

struct PreparedObject
{
    ObjectKind kind = ObjectKind::Text;
    QString name;
    QRectF rect;                          // on the page, report pixels
    QFont font;
    QColor color = Qt::black;
    QColor fill;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
    bool wordWrap = true;
    unsigned frames = 0;
    bool checked = false;
    Picture picture;
    std::shared_ptr<const TextContent> content;
    int firstLine = 0;
    int lineCount = 0;
    double offsetY = 0;                   // of the content in the rect (vertical centring)
    int band = 0;                         // the placed band on its page, in order of placing
    QString deferred;                     // text still holding [PAGE#] / [TOTALPAGES]

    // What the object says: the text of its lines, "[x]" or "[ ]" for a check box, empty for
    // a picture.
    QString text() const;
    double contentTop() const;            // content y of the first line shown
};

struct PreparedPage
{
    std::vector<PreparedObject> objects;
    int bandCount = 0;
};

class PreparedReport
{
public:
    QString name;
    QSizeF pageSize{793.7, 1122.5};
    std::vector<PreparedPage> pages;

    int pageCount() const { return int(pages.size()); }
    // Draws a page in report pixels at the painter's origin: the caller scales to its device.
    void paintPage(QPainter &painter, int page) const;
    // Draws a page filling target (device coordinates, proportions of the page assumed).
    void paintPage(QPainter &painter, int page, const QRectF &target) const;

    struct Hit
    {
        int page = 0;
        QRectF rect;
    };
    // The objects whose text holds what, in page and reading order.
    std::vector<Hit> find(const QString &what) const;
};

// Objects of a page in reading order: bands in order, within a band top to bottom and left to
// right; each row (objects starting at the same height) as one list.
std::vector<std::vector<const PreparedObject *>> readingRows(const PreparedPage &page, std::vector<int> *rowBands = nullptr);

// The 960 dpi device texts are laid out on (report pixels times ten).
QPaintDevice &layoutDevice();
constexpr double LayoutScale = 10.0;

std::shared_ptr<TextContent> layoutPlainText(const QString &text, const QFont &font, double width, Qt::Alignment align,
                                             bool wordWrap);
std::shared_ptr<TextContent> layoutRichText(const QVariant &value, const QFont &font, double width);

} // namespace lineo::report
