#pragma once
// A banded report template written in code: pages, bands, the objects of a band and the groups
// that bind data bands to data sources. Positions and sizes are in report pixels (1/96 inch),
// relative to the band; fonts are given in points.

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace lineo::report {

class ReportContext;
struct ReportGroup;

enum class ObjectKind {
    Text,       // memo text with [..] expressions
    CheckBox,   // ticked when its memo evaluates to a true value
    Picture,    // a picture the fill callback assigns, centred with its proportions kept
    RichText,   // the memo's one expression read as rich text (RTF bytes or plain text)
    SubReport,  // the groups of subReport printed inside the band, growing it
};

enum Frame : unsigned { FrameLeft = 1, FrameTop = 2, FrameRight = 4, FrameBottom = 8, FrameAll = 15 };

struct ReportObject
{
    ObjectKind kind = ObjectKind::Text;
    QString name;
    QRectF rect;
    QString memo;
    QFont font;
    QColor color = Qt::black;
    QColor fill;                                   // no fill when invalid
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
    bool wordWrap = true;
    bool stretch = false;                          // grows downwards to hold its text
    unsigned frames = 0;                           // Frame flags
    std::vector<ReportGroup> subReport;            // SubReport only
};

struct Band
{
    double height = 0;
    std::vector<ReportObject> objects;
    // May start on the current page and continue on the next even when it would fit on a page
    // of its own.
    bool allowSplit = false;
    // The objects end where the band ends (table rows whose cells grow together).
    bool equalHeights = false;
    // Runs before the band is filled (sets variables, as a template script does).
    std::function<void(ReportContext &)> beforePrint;
};

// A data band bound to a source (one band per row; printed once without a source), its header
// and footer, and the groups printed after each of its rows (details).
struct ReportGroup
{
    QString source;
    std::optional<Band> header;
    std::optional<Band> data;
    std::optional<Band> footer;
    bool headerWithoutRows = false;                // header and footer also when there are no rows
    std::vector<ReportGroup> details;
};

struct ReportTemplate
{
    QString name;
    QSizeF pageSize{793.7, 1122.5};                // A4 portrait
    double marginLeft = 38, marginTop = 38, marginRight = 38, marginBottom = 38;
    std::optional<Band> pageHeader;
    std::optional<Band> pageFooter;
    std::vector<ReportGroup> groups;
};

// A band of a height with its objects, the rest as default.
inline Band band(double height, std::vector<ReportObject> objects)
{
    Band b;
    b.height = height;
    b.objects = std::move(objects);
    return b;
}

// Arial of a size, bold, italic: the fonts of the templates.
QFont reportFont(double points = 10, bool bold = false, bool italic = false, bool underline = false);

} // namespace lineo::report
