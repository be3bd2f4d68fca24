#include "wmfplayer.h"

#include "db/text/codepage.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRegion>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <set>
#include <variant>
#include <vector>

namespace lineo {

namespace {

constexpr quint32 PlaceableKey = 0x9AC6CDD7;
constexpr int PlaceableSize = 22;
constexpr int HeaderWords = 9;
constexpr int MaxRecords = 1000000;
constexpr int MaxObjects = 65535;
constexpr int MaxSavedStates = 1024;
// Points, characters and pixels drawn by one play(); a file past it stops drawing.
constexpr qint64 WorkBudget = 8000000;
constexpr int MaxBitmapSide = 16384;
// Decoded bitmaps are 4 bytes a pixel: 64 MB at most, 16 MB for run-length bitmaps, whose
// few bytes can claim a large picture.
constexpr qint64 MaxBitmapPixels = qint64(1) << 24;
constexpr qint64 MaxRlePixels = qint64(1) << 22;
constexpr qint64 MaxPatternPixels = 256 * 256;
// Pattern brushes stay in the object table: the pixels of all decoded in one play(), 16 MB.
// Past it a pattern brush is a plain gray one.
constexpr qint64 MaxPatternTotalPixels = qint64(1) << 22;
constexpr int MaxClipRects = 4096;
constexpr qreal MaxFontPixels = 16384;
// GDI's default font, and fonts of height 0, in device pixels at 96 dpi.
constexpr qreal DefaultFontPixels = 12;
// Mapped coordinates are held within this before any conversion to int: hostile mappings
// scale by up to 1e15.
constexpr qreal MaxDeviceCoord = 1 << 24;
// Decoding a bitmap is charged a sixteenth of its pixels against the work budget.
constexpr qint64 PixelsPerWork = 16;

enum Record : quint16 {
    RecEof = 0x0000, RecSaveDC = 0x001E, RecRealizePalette = 0x0035, RecSetPalEntries = 0x0037,
    RecSetBkMode = 0x0102, RecSetMapMode = 0x0103, RecSetRop2 = 0x0104, RecSetRelAbs = 0x0105,
    RecSetPolyFillMode = 0x0106, RecSetStretchBltMode = 0x0107, RecSetTextCharExtra = 0x0108,
    RecRestoreDC = 0x0127, RecInvertRegion = 0x012A, RecPaintRegion = 0x012B,
    RecSelectClipRegion = 0x012C, RecSelectObject = 0x012D, RecSetTextAlign = 0x012E,
    RecResizePalette = 0x0139, RecDibCreatePatternBrush = 0x0142, RecSetLayout = 0x0149,
    RecDeleteObject = 0x01F0, RecCreatePatternBrush = 0x01F9,
    RecSetBkColor = 0x0201, RecSetTextColor = 0x0209, RecSetTextJustification = 0x020A,
    RecSetWindowOrg = 0x020B, RecSetWindowExt = 0x020C, RecSetViewportOrg = 0x020D,
    RecSetViewportExt = 0x020E, RecOffsetWindowOrg = 0x020F, RecOffsetViewportOrg = 0x0211,
    RecLineTo = 0x0213, RecMoveTo = 0x0214, RecOffsetClipRgn = 0x0220, RecFillRegion = 0x0228,
    RecSetMapperFlags = 0x0231, RecSelectPalette = 0x0234,
    RecCreatePenIndirect = 0x02FA, RecCreateFontIndirect = 0x02FB, RecCreateBrushIndirect = 0x02FC,
    RecPolygon = 0x0324, RecPolyline = 0x0325,
    RecScaleWindowExt = 0x0410, RecScaleViewportExt = 0x0412, RecExcludeClipRect = 0x0415,
    RecIntersectClipRect = 0x0416, RecEllipse = 0x0418, RecFloodFill = 0x0419,
    RecFrameRegion = 0x0429, RecAnimatePalette = 0x0436, RecRectangle = 0x041B,
    RecSetPixel = 0x041F, RecTextOut = 0x0521, RecPolyPolygon = 0x0538, RecExtFloodFill = 0x0548,
    RecRoundRect = 0x061C, RecPatBlt = 0x061D, RecEscape = 0x0626, RecCreateRegion = 0x06FF,
    RecArc = 0x0817, RecPie = 0x081A, RecChord = 0x0830, RecBitBlt = 0x0922, RecDibBitBlt = 0x0940,
    RecExtTextOut = 0x0A32, RecStretchBlt = 0x0B23, RecDibStretchBlt = 0x0B41,
    RecSetDibToDev = 0x0D33, RecStretchDib = 0x0F43, RecCreatePalette = 0x00F7,
};

struct RecordRef
{
    qsizetype offset;   // of the parameters
    qsizetype bytes;    // parameter bytes
    quint16 function;
};

struct ParsedFile
{
    QByteArray bytes;
    QRect bounds;
    int unitsPerInch = 1440;
    int objectCount = 0;
    std::vector<RecordRef> records;
};

} // namespace

struct WmfPlayer::Data : ParsedFile {};

namespace {

// Little-endian reader over a record's parameters; reads past the end give 0 and clear ok.
class Params
{
public:
    Params(const char *data, qsizetype size) : m_data(reinterpret_cast<const uchar *>(data)), m_size(size) {}
    qsizetype size() const { return m_size; }
    const char *at(qsizetype pos) const { return reinterpret_cast<const char *>(m_data) + pos; }
    bool has(qsizetype pos, qsizetype count) const { return pos >= 0 && count >= 0 && pos + count <= m_size; }
    quint16 u16(qsizetype pos) const
    {
        if (!has(pos, 2))
            return 0;
        return quint16(m_data[pos] | (m_data[pos + 1] << 8));
    }
    qint16 s16(qsizetype pos) const { return qint16(u16(pos)); }
    quint32 u32(qsizetype pos) const { return quint32(u16(pos)) | (quint32(u16(pos + 2)) << 16); }
    qint32 s32(qsizetype pos) const { return qint32(u32(pos)); }
    quint8 u8(qsizetype pos) const { return has(pos, 1) ? m_data[pos] : 0; }
    QRgb color(qsizetype pos) const { return qRgb(u8(pos), u8(pos + 1), u8(pos + 2)); }

private:
    const uchar *m_data;
    qsizetype m_size;
};

struct PenObj
{
    int style = 0;
    int width = 0;
    QRgb color = qRgb(0, 0, 0);
};

struct BrushObj
{
    int style = 0;      // BS_SOLID, BS_NULL, BS_HATCHED, or pattern
    QRgb color = qRgb(255, 255, 255);
    int hatch = 0;
    QImage pattern;
};

struct FontObj
{
    int height = 0;
    int width = 0;
    int escapement = 0;
    int weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeout = false;
    int charset = 1;
    int pitchAndFamily = 0;
    QString face;
};

struct NoObj {};    // a free slot
struct OtherObj {}; // palettes, regions, bitmap brushes: kept only for their slot
using Object = std::variant<NoObj, OtherObj, PenObj, BrushObj, FontObj>;

struct DcState
{
    PenObj pen;
    BrushObj brush;
    FontObj font;
    QRgb textColor = qRgb(0, 0, 0);
    QRgb bkColor = qRgb(255, 255, 255);
    bool bkOpaque = true;
    int textAlign = 0;
    bool winding = false;
    int rop2 = 13; // R2_COPYPEN
    int mapMode = 8;
    QPointF windowOrg, windowExt, viewportOrg, viewportExt;
    QPointF position;
    bool clipped = false;
    QRegion clip; // in target device pixels
};

// GDI's dash patterns of cosmetic pens, in pen widths.
QList<qreal> dashPattern(int style)
{
    switch (style) {
    case 1: return {6, 2};
    case 2: return {1, 1};
    case 3: return {3, 2, 1, 2};
    case 4: return {3, 1, 1, 1, 1, 1};
    default: return {};
    }
}

// Windows faces of such pictures and the installed faces that stand for them (metric
// compatible where there is one, and all with Cyrillic).
QStringList fontFamilies(const FontObj &font)
{
    const QString face = font.face.trimmed();
    const QString lower = face.toLower();
    QStringList families;
    auto has = [&](const char *name) { return lower.contains(QLatin1String(name)); };
    if (has("times") || has("georgia") || has("garamond") || has("book antiqua") || has("palatino"))
        families << QStringLiteral("Liberation Serif") << QStringLiteral("DejaVu Serif");
    else if (has("courier") || has("consolas") || has("lucida console") || has("fixedsys"))
        families << QStringLiteral("Liberation Mono") << QStringLiteral("DejaVu Sans Mono");
    else if (has("arial") || has("helvetica") || has("ms sans serif") || has("tahoma")
             || has("verdana") || has("system"))
        families << QStringLiteral("Liberation Sans") << QStringLiteral("DejaVu Sans");
    else if (!face.isEmpty())
        families << face;
    switch (font.pitchAndFamily & 0xF0) {
    case 0x10: families << QStringLiteral("DejaVu Serif"); break;       // FF_ROMAN
    case 0x30: families << QStringLiteral("DejaVu Sans Mono"); break;   // FF_MODERN
    default: break;
    }
    families << QStringLiteral("DejaVu Sans");
    families.removeDuplicates();
    return families;
}

QFont::StyleHint styleHint(int pitchAndFamily)
{
    switch (pitchAndFamily & 0xF0) {
    case 0x10: return QFont::Serif;
    case 0x20: return QFont::SansSerif;
    case 0x30: return QFont::TypeWriter;
    case 0x40: return QFont::Cursive;
    case 0x50: return QFont::Decorative;
    default: return QFont::AnyStyle;
    }
}

// The code page of a font's character set. DEFAULT_CHARSET and unknown sets read as
// cp1251: the pictures come from Russian systems, whose default code page it is.
int codePageOf(int charset)
{
    return CodePage::forCharset(charset, CodePage::Cyrillic);
}

QString decodeText(const FontObj &font, const char *bytes, qsizetype count)
{
    const int codePage = codePageOf(font.charset);
    if (codePage == 0) { // symbol font: bytes are glyph indexes, Symbol's private-use mapping
        QString out;
        out.reserve(count);
        for (qsizetype i = 0; i < count; ++i)
            out.append(QChar(char16_t(0xF000 | uchar(bytes[i]))));
        return out;
    }
    return CodePage::decode(codePage, QByteArrayView(bytes, count));
}

// A device-independent bitmap's header, palette and where its bits start: everything but
// the pixels, so that a caller can weigh and reject a bitmap before decoding it.
struct DibInfo
{
    qint64 width = 0;
    qint64 height = 0; // rows, whatever the order
    bool topDown = false;
    int bpp = 0;
    quint32 compression = 0;
    quint32 masks[3] = {0, 0, 0};
    QList<QRgb> palette;
    qsizetype bits = 0; // offset of the pixel bits in the record

    qint64 pixels() const { return width * height; }
};

// BITMAPINFOHEADER or BITMAPCOREHEADER, masks, colour table. Nothing when the header is
// unknown or the bits do not fit the record.
std::optional<DibInfo> parseDib(const Params &p, qsizetype pos, bool paletteIndexes)
{
    const quint32 headerSize = p.u32(pos);
    DibInfo dib;
    quint32 colorsUsed = 0;
    bool core = false;
    if (headerSize == 12) {
        core = true;
        dib.width = p.u16(pos + 4);
        dib.height = p.s16(pos + 6);
        dib.bpp = p.u16(pos + 10);
    } else if (headerSize >= 40 && headerSize <= 256) {
        dib.width = p.s32(pos + 4);
        dib.height = p.s32(pos + 8);
        dib.bpp = p.u16(pos + 14);
        dib.compression = p.u32(pos + 16);
        colorsUsed = p.u32(pos + 32);
    } else {
        return std::nullopt;
    }
    if (!p.has(pos, headerSize))
        return std::nullopt;
    dib.topDown = dib.height < 0;
    dib.height = std::abs(dib.height);
    const qint64 width = dib.width, height = dib.height;
    const int bpp = dib.bpp;
    const quint32 compression = dib.compression;
    if (width <= 0 || height <= 0 || width > MaxBitmapSide || height > MaxBitmapSide
        || width * height > MaxBitmapPixels)
        return std::nullopt;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return std::nullopt;
    const bool rle = compression == 1 || compression == 2;
    if (rle && width * height > MaxRlePixels)
        return std::nullopt;
    if (compression > 3 || (compression == 3 && bpp != 16 && bpp != 32)
        || (compression == 1 && bpp != 8) || (compression == 2 && bpp != 4))
        return std::nullopt;

    qsizetype cursor = pos + headerSize;
    if (compression == 3) {
        if (headerSize == 40) {
            if (!p.has(cursor, 12))
                return std::nullopt;
            cursor += 12;
        }
        for (int i = 0; i < 3; ++i)
            dib.masks[i] = p.u32(pos + 40 + 4 * i);
    } else if (bpp == 16) {
        dib.masks[0] = 0x7C00; dib.masks[1] = 0x03E0; dib.masks[2] = 0x001F;
    }

    const int entrySize = paletteIndexes ? 2 : (core ? 3 : 4);
    if (bpp <= 8) {
        qint64 entries = colorsUsed ? qint64(colorsUsed) : (qint64(1) << bpp);
        entries = std::min<qint64>(entries, 256);
        if (!p.has(cursor, entries * entrySize))
            return std::nullopt;
        for (qint64 i = 0; i < entries; ++i) {
            const qsizetype e = cursor + i * entrySize;
            if (paletteIndexes) { // indexes into a logical palette we do not keep: gray ramp
                const int v = p.u16(e) & 0xFF;
                dib.palette.append(qRgb(v, v, v));
            } else {
                dib.palette.append(qRgb(p.u8(e + 2), p.u8(e + 1), p.u8(e)));
            }
        }
        cursor += entries * entrySize;
        while (dib.palette.size() < (1 << bpp))
            dib.palette.append(qRgb(0, 0, 0));
    } else if (colorsUsed) { // an optional table for palette devices: the bits follow it
        if (!p.has(cursor, qint64(colorsUsed) * entrySize))
            return std::nullopt;
        cursor += qint64(colorsUsed) * entrySize;
    }
    dib.bits = cursor;
    if (!rle && !p.has(cursor, ((width * bpp + 31) / 32) * 4 * height))
        return std::nullopt;
    return dib;
}

// The bitmap's pixels as an image, top row first; null only when the image cannot be had.
QImage decodeDib(const Params &p, const DibInfo &dib)
{
    const qint64 width = dib.width, height = dib.height;
    const int bpp = dib.bpp;
    const QList<QRgb> &palette = dib.palette;
    const qint64 stride = ((width * bpp + 31) / 32) * 4;
    QImage image(int(width), int(height), QImage::Format_RGB32);
    if (image.isNull())
        return {};
    auto rowOf = [&](qint64 fileRow) { return int(dib.topDown ? fileRow : height - 1 - fileRow); };

    if (dib.compression == 1 || dib.compression == 2) {
        image.fill(palette.value(0));
        qint64 x = 0, row = 0;
        qsizetype at = dib.bits;
        // Runs are cut at the row's end, so the work stays within the bitmap's pixels plus
        // the record's bytes whatever the counts claim.
        auto inRow = [&](int count) { return int(std::clamp<qint64>(width - x, 0, count)); };
        auto put = [&](int index) {
            if (row < height)
                reinterpret_cast<QRgb *>(image.scanLine(rowOf(row)))[x] = palette.value(index);
            ++x;
        };
        while (p.has(at, 2) && row < height) {
            const int count = p.u8(at), value = p.u8(at + 1);
            at += 2;
            if (count > 0) {
                const int shown = inRow(count);
                for (int i = 0; i < shown; ++i)
                    put(bpp == 8 ? value : ((i % 2) ? (value & 0x0F) : (value >> 4)));
                x += count - shown;
            } else if (value == 0) {
                x = 0;
                ++row;
            } else if (value == 1) {
                break;
            } else if (value == 2) {
                x += p.u8(at);
                row += p.u8(at + 1);
                at += 2;
            } else {
                const qsizetype bytes = bpp == 8 ? value : (value + 1) / 2;
                if (!p.has(at, bytes))
                    break;
                const int shown = inRow(value);
                for (int i = 0; i < shown; ++i) {
                    const int b = p.u8(at + (bpp == 8 ? i : i / 2));
                    put(bpp == 8 ? b : ((i % 2) ? (b & 0x0F) : (b >> 4)));
                }
                x += value - shown;
                at += (bytes + 1) & ~qsizetype(1);
            }
        }
        return image;
    }

    auto maskShift = [](quint32 mask, quint32 value) -> int {
        if (!mask)
            return 0;
        int shift = 0;
        while (!(mask & 1)) { mask >>= 1; ++shift; }
        const quint32 v = (value >> shift) & mask;
        return mask ? int(v * 255 / mask) : 0;
    };
    const quint32 *masks = dib.masks;
    for (qint64 r = 0; r < height; ++r) {
        const uchar *src = reinterpret_cast<const uchar *>(p.at(dib.bits + r * stride));
        QRgb *dst = reinterpret_cast<QRgb *>(image.scanLine(rowOf(r)));
        for (qint64 x = 0; x < width; ++x) {
            switch (bpp) {
            case 1: dst[x] = palette[(src[x / 8] >> (7 - x % 8)) & 1]; break;
            case 4: dst[x] = palette[(x % 2) ? (src[x / 2] & 0x0F) : (src[x / 2] >> 4)]; break;
            case 8: dst[x] = palette[src[x]]; break;
            case 16: {
                const quint32 v = quint32(src[2 * x] | (src[2 * x + 1] << 8));
                dst[x] = qRgb(maskShift(masks[0], v), maskShift(masks[1], v), maskShift(masks[2], v));
                break;
            }
            case 24: dst[x] = qRgb(src[3 * x + 2], src[3 * x + 1], src[3 * x]); break;
            case 32: {
                const quint32 v = quint32(src[4 * x]) | (quint32(src[4 * x + 1]) << 8)
                                  | (quint32(src[4 * x + 2]) << 16) | (quint32(src[4 * x + 3]) << 24);
                if (dib.compression == 3)
                    dst[x] = qRgb(maskShift(masks[0], v), maskShift(masks[1], v), maskShift(masks[2], v));
                else
                    dst[x] = qRgb(src[4 * x + 2], src[4 * x + 1], src[4 * x]);
                break;
            }
            }
        }
    }
    return image;
}

// Raster work, in the units of WmfPlayer::FillBudget: about a nanosecond each, as measured
// on QPainter's raster engine.
//
// QPainter fills an antialiased outline by recording the pixel cells its edges cross, row
// by row in sorted lists, in a pool of a few kilobytes. When the pool is full it renders the
// rows in bands, halved until their cells fit, and walks the outline again for each band:
// every edge reaching into the band is followed over all its rows, those beyond the device
// included. The work is the outline's length times the bands, plus the sorted insertion of
// each row's cells: small for a drawing's outlines, whose rows hold a few cells each, and
// huge for a self-intersecting polygon whose every row crosses hundreds of edges, or for
// edges reaching far beyond the picture. Blending the covered pixels comes on top.
constexpr double RowWork = 7;              // a row of a sloping edge walked in a band
constexpr double VerticalWork = 2;         // a row of a vertical edge
constexpr double CellWork = 1.5;           // a cell of a sloping edge across its row
constexpr double FlatWork = 1.5;           // a cell of an edge within one row
constexpr double PassWork = 2;             // an edge passed over in a band
constexpr double InsertWork = 2;           // a step of a cell's sorted insertion
constexpr double ShapeWork = 500;          // any drawing call
constexpr double PathWork = 1200;          // a path or polygon handed to the painter
constexpr double StrokeWork = 4000;        // outlining it with a wide pen
constexpr double CurveLineWork = 60;       // a line a curve of the path is cut into
constexpr double CosmeticCurveWork = 600;  // and followed by a one-pixel pen
constexpr double StrokeCurveWork = 1500;   // or by a wide pen
constexpr double TextWork = 12000;         // a text record's font and metrics
constexpr double SideEstimateWork = 10;    // a side or row bucket in one pass of an estimate
constexpr double CosmeticPixelWork = 60;   // a one-pixel line, per pixel of its length
constexpr double SolidPixelWork = 0.25;    // a solid colour drawn over, per pixel
constexpr double PatternPixelWork = 2;     // hatches, patterns or a raster operation
constexpr double PatternRopPixelWork = 6;  // both
constexpr double ImageWork = 50000;        // a smoothly scaled bitmap on the device
constexpr double ImagePixelWork = 5;       // and per pixel of it there
constexpr double GlyphWork = 1500;         // a character, on the device or not
constexpr double GlyphCallWork = 4000;     // a character drawn by itself
constexpr double OutlineGlyphWork = 20000; // the outline of a glyph drawn by itself
constexpr double GlyphPixelWork = 1;       // a pixel of a glyph from the glyph cache
constexpr double MaxCachedGlyph = 64;      // pixels high: larger glyphs are filled as outlines

qreal overlapArea(const QRectF &a, const QRectF &b)
{
    const QRectF r = a.normalized().intersected(b);
    return r.isValid() ? r.width() * r.height() : 0;
}

// The length of the segment's part inside the rectangle.
qreal clippedLength(QPointF a, QPointF b, const QRectF &r)
{
    const qreal dx = b.x() - a.x(), dy = b.y() - a.y();
    qreal t0 = 0, t1 = 1;
    auto edge = [&](qreal p, qreal q) { // Liang-Barsky: p * t <= q
        if (p == 0)
            return q >= 0;
        const qreal t = q / p;
        if (p < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        return t0 <= t1;
    };
    if (!edge(-dx, a.x() - r.left()) || !edge(dx, r.right() - a.x()) || !edge(-dy, a.y() - r.top())
        || !edge(dy, r.bottom() - a.y()))
        return 0;
    return (t1 - t0) * std::hypot(dx, dy);
}

// The rasterizer's work on an outline in device pixels. A stroke of a wide pen is taken as
// the outline of both sides of each edge and of a diamond of the pen's width at each point,
// for its joins and caps.
//
// The cells are counted in a histogram of the visible rows, in at most MaxBuckets buckets.
// The rasterizer's pool of 8 KB (doubled, and the outline rendered again, while a single
// row's cells do not fit) holds the cells of a band of rows; the bands it cuts the rows into
// and halves until they fit are followed on the histogram, and each edge is walked once in
// every band it reaches into.
class OutlineWork
{
public:
    OutlineWork(const QList<QPolygonF> &polygons, bool closed, qreal strokeWidth, const QRectF &visible)
        : m_polygons(polygons), m_closed(closed), m_width(strokeWidth), m_visible(visible)
    {
        forEachSide([this](QPointF a, QPointF b) { bound(a, b); });
        m_first = std::max(std::floor(m_visible.top()), std::floor(m_upper - 1));
        const double last = std::min(std::ceil(m_visible.bottom()), std::ceil(m_lower + 1));
        if (!(last > m_first) || !(m_sides > 0))
            return;
        m_rows = last - m_first;
        if (m_rows > MaxRows) { // more rows than any device has
            m_work = std::numeric_limits<double>::infinity();
            return;
        }
        m_bucketRows = std::max(1.0, std::ceil(m_rows / MaxBuckets));
        const size_t buckets = size_t(std::ceil(m_rows / m_bucketRows));
        m_cells.assign(buckets + 1, 0);
        forEachSide([this](QPointF a, QPointF b) { count(a, b); });
        for (size_t i = 1; i < m_cells.size(); ++i) // cells per bucket, then their running sums
            m_cells[i] += m_cells[i - 1];
        std::vector<double> density(m_cells.begin(), m_cells.end() - 1);
        m_cells.assign(buckets + 1, 0);
        double densest = 0;
        for (size_t i = 0; i < buckets; ++i) {
            m_cells[i + 1] = m_cells[i] + density[i];
            densest = std::max(densest, density[i] / m_bucketRows);
            m_inserts += density[i] * density[i] / m_bucketRows / 2;
        }
        // The pool grows until the densest row fits, twice its mean within a bucket; every
        // smaller pool renders the bands before that row and gives up. The rasterizer's own
        // state takes the first part of the pool.
        double poolBytes = 8192;
        double restarts = 0;
        while ((2 * densest + 1) * CellBytes + 8 > poolBytes - WorkerBytes && poolBytes < MaxPoolBytes) {
            poolBytes *= 2;
            restarts += 1;
        }
        poolBytes -= WorkerBytes;
        m_starts.assign(buckets + 1, 0);
        m_reaching.assign(buckets + 1, 0);
        if (!bands(poolBytes)) {
            m_work = std::numeric_limits<double>::infinity();
            return;
        }
        for (size_t i = 1; i <= buckets; ++i)
            m_reaching[i] += m_reaching[i - 1];
        for (size_t i = 1; i <= buckets; ++i)
            m_starts[i] += m_starts[i - 1];
        forEachSide([this](QPointF a, QPointF b) { walk(a, b); });
        m_work = (m_walk + (m_attempts * m_sides - m_overlaps) * PassWork + m_inserts * InsertWork) * (1 + restarts);
    }

    double work(double pixelWork) const { return m_work + coveredPixels() * pixelWork; }

    // The work of this estimate: three passes over the sides, the buckets and the bands.
    double estimating() const
    {
        return m_sides * 3 * SideEstimateWork + double(m_cells.size()) * 3 * SideEstimateWork + m_attempts * 2 * SideEstimateWork;
    }

    // The visible pixels it may cover.
    double coveredPixels() const
    {
        if (!(m_left <= m_right))
            return 0;
        const qreal h = m_width / 2 + 1;
        const double box = overlapArea(QRectF(QPointF(m_left - h, m_upper - h), QPointF(m_right + h, m_lower + h)), m_visible);
        return m_width > 0 ? std::min(box, m_length * (m_width + 2)) : box;
    }

private:
    template<typename Fn>
    void forEachSide(Fn fn) const
    {
        const qreal h = m_width / 2;
        for (const QPolygonF &poly : m_polygons) {
            const qsizetype n = poly.size();
            auto edge = [&](QPointF a, QPointF b) {
                if (m_width > 0) {
                    fn(a + QPointF(0, -h), b + QPointF(0, -h));
                    fn(a + QPointF(0, h), b + QPointF(0, h));
                } else {
                    fn(a, b);
                }
            };
            for (qsizetype i = 0; i + 1 < n; ++i)
                edge(poly[i], poly[i + 1]);
            if (m_closed && n > 2 && poly.first() != poly.last())
                edge(poly.last(), poly.first());
            if (m_width > 0) {
                for (const QPointF &p : poly) {
                    const QPointF c[4] = {p + QPointF(-h, 0), p + QPointF(0, -h), p + QPointF(h, 0), p + QPointF(0, h)};
                    for (int k = 0; k < 4; ++k)
                        fn(c[k], c[(k + 1) % 4]);
                }
            }
        }
    }

    void bound(QPointF a, QPointF b)
    {
        m_left = std::min<double>({m_left, a.x(), b.x()});
        m_right = std::max<double>({m_right, a.x(), b.x()});
        m_upper = std::min<double>({m_upper, a.y(), b.y()});
        m_lower = std::max<double>({m_lower, a.y(), b.y()});
        m_length += clippedLength(a, b, m_visible.adjusted(-m_width, -m_width, m_width, m_width));
        m_sides += 1;
    }

    // The side's rows within the rendered ones, from the first: false when it has none.
    bool rowsOf(QPointF a, QPointF b, double *top, double *bottom) const
    {
        *top = std::max<double>(std::min(a.y(), b.y()) - m_first, 0);
        *bottom = std::min<double>(std::max(a.y(), b.y()) - m_first, m_rows);
        return *top < *bottom || (*top == *bottom && *top < m_rows && std::min(a.y(), b.y()) - m_first >= 0);
    }

    // The side's visible cells, spread evenly over its rows (the buckets hold differences
    // until the running sum is taken).
    void count(QPointF a, QPointF b)
    {
        double top, bottom;
        if (!rowsOf(a, b, &top, &bottom))
            return;
        // A cell is kept where the side covers some of its height, in 256ths of a pixel: a
        // flat side keeps few of the cells it runs through.
        const qreal dy = std::abs(b.y() - a.y());
        const qreal inside = dy > 0 ? (bottom - top) / dy : 1;
        const double across = std::min<double>({inside * std::abs(b.x() - a.x()), m_visible.width(), 256 * (bottom - top)});
        const double cells = (bottom - top) + across + 1;
        if (bottom - top < 1) { // within a row or two
            top = std::max(0.0, std::min(top, m_rows - 1));
            bottom = top + 1;
        }
        add(top, bottom, cells / (bottom - top));
    }

    // Adds density per row over rows [top, bottom) to the buckets' differences.
    void add(double top, double bottom, double perRow)
    {
        const double b0 = top / m_bucketRows, b1 = bottom / m_bucketRows;
        const size_t i0 = size_t(b0), i1 = std::min(size_t(b1), m_cells.size() - 2);
        if (i0 >= i1) {
            m_cells[i0] += perRow * (bottom - top);
            m_cells[i0 + 1] -= perRow * (bottom - top);
            return;
        }
        const double head = (double(i0 + 1) - b0) * m_bucketRows * perRow;
        const double tail = (b1 - double(i1)) * m_bucketRows * perRow;
        const double full = perRow * m_bucketRows;
        // bucket i0 gets head, i0+1 .. i1-1 get full, i1 gets tail
        m_cells[i0] += head;
        m_cells[i0 + 1] += full - head;
        m_cells[i1] += tail - full;
        m_cells[i1 + 1] -= tail;
    }

    double cellsIn(double top, double bottom) const // rows [top, bottom), evenly within buckets
    {
        auto upTo = [this](double row) {
            const double b = std::clamp(row / m_bucketRows, 0.0, double(m_cells.size() - 1));
            const size_t i = std::min(size_t(b), m_cells.size() - 2);
            return m_cells[i] + (m_cells[i + 1] - m_cells[i]) * (b - double(i));
        };
        return upTo(bottom) - upTo(top);
    }

    // The bands of a pool, as the rasterizer cuts and halves them; false when a row does not
    // fit even the largest pool or the bands pass any bound.
    bool bands(double poolBytes)
    {
        const double bandRows = std::floor(poolBytes / CellBytes / 8);
        const int initial = int(std::clamp(std::floor(m_rows / bandRows), 1.0, 39.0));
        for (int n = 0; n < initial; ++n) {
            const double top = n * bandRows;
            const double bottom = n == initial - 1 ? m_rows : top + bandRows;
            if (!band(poolBytes, top, bottom))
                return false;
        }
        return true;
    }

    bool band(double poolBytes, double top, double bottom)
    {
        if (++m_attempts > MaxAttempts)
            return false;
        const double rows = bottom - top;
        const size_t first = size_t(top / m_bucketRows);
        m_starts[first + 1] += 1; // attempts starting in a bucket, summed up to the next
        const size_t last = size_t(std::max(bottom - 1, top) / m_bucketRows);
        if (last > first) { // it reaches into the buckets after its first
            m_reaching[first + 1] += 1;
            m_reaching[last + 1] -= 1;
        }
        if (cellsIn(top, bottom) * CellBytes + rows * 8 <= poolBytes)
            return true;
        if (rows < 2)
            return false;
        const double middle = top + std::floor(rows / 2);
        return band(poolBytes, top, middle) && band(poolBytes, middle, bottom);
    }

    // Each band the side reaches into walks it whole, its rows and its cells across them.
    void walk(QPointF a, QPointF b)
    {
        double top, bottom;
        if (!rowsOf(a, b, &top, &bottom))
            return;
        const size_t first = size_t(top / m_bucketRows);
        const size_t last = size_t(std::max(bottom - 1e-9, top) / m_bucketRows);
        // attempts starting in the side's buckets, and those starting before that reach in
        const double bands = (m_starts[last + 1] - m_starts[first]) + m_reaching[first];
        const qreal dx = std::abs(b.x() - a.x());
        const double rows = std::abs(std::floor(b.y()) - std::floor(a.y()));
        double steps;
        if (rows == 0)
            steps = (a.y() == b.y() ? 1 : dx * FlatWork + 1);
        else if (dx == 0)
            steps = rows * VerticalWork;
        else
            steps = rows * RowWork + dx * CellWork;
        m_walk += steps * bands;
        m_overlaps += bands;
    }

    static constexpr double CellBytes = 24;
    static constexpr double WorkerBytes = 3600;
    static constexpr double MaxPoolBytes = 1024 * 1024;
    static constexpr double MaxBuckets = 256;
    static constexpr double MaxRows = 1 << 24;
    static constexpr double MaxAttempts = 1 << 20;

    const QList<QPolygonF> &m_polygons;
    bool m_closed;
    qreal m_width;
    QRectF m_visible;
    double m_left = std::numeric_limits<double>::max(), m_right = std::numeric_limits<double>::lowest();
    double m_upper = m_left, m_lower = m_right;
    double m_length = 0, m_sides = 0;
    double m_first = 0, m_rows = 0, m_bucketRows = 1;
    std::vector<double> m_cells;    // running sums of the cells per bucket
    std::vector<double> m_starts;   // running sums of the attempts starting per bucket
    std::vector<double> m_reaching; // attempts reaching into a bucket from an earlier one
    double m_attempts = 0, m_overlaps = 0, m_walk = 0, m_inserts = 0, m_work = 0;
};

// The curves of a path and the lines the painter cuts them into.
struct Curves
{
    qsizetype curves = 0;
    qsizetype lines = 0;
};

// The lines QPainter cuts a cubic curve into, as it flattens curves: halving it until its
// control points lie within the threshold of its chord, or, for a piece less than a unit
// long, of its start; nine halvings at most.
qsizetype flattenedLines(QPointF a, QPointF b, QPointF c, QPointF d, qreal threshold)
{
    struct Piece
    {
        QPointF a, b, c, d;
        int halvings;
    } stack[10];
    stack[0] = {a, b, c, d, 9};
    int top = 0;
    qsizetype lines = 0;
    while (top >= 0) {
        const Piece q = stack[top];
        const qreal dx = q.d.x() - q.a.x(), dy = q.d.y() - q.a.y();
        qreal length = std::abs(dx) + std::abs(dy), off;
        if (length > 1) {
            off = std::abs(dx * (q.a.y() - q.b.y()) - dy * (q.a.x() - q.b.x()))
                  + std::abs(dx * (q.a.y() - q.c.y()) - dy * (q.a.x() - q.c.x()));
        } else {
            off = std::abs(q.a.x() - q.b.x()) + std::abs(q.a.y() - q.b.y()) + std::abs(q.a.x() - q.c.x())
                  + std::abs(q.a.y() - q.c.y());
            length = 1;
        }
        if (off < threshold * length || q.halvings == 0 || !std::isfinite(off)) {
            ++lines;
            --top;
            continue;
        }
        const QPointF ab = (q.a + q.b) / 2, bc = (q.b + q.c) / 2, cd = (q.c + q.d) / 2;
        const QPointF abc = (ab + bc) / 2, bcd = (bc + cd) / 2, mid = (abc + bcd) / 2;
        stack[top] = {mid, bcd, cd, q.d, q.halvings - 1};
        stack[top + 1] = {q.a, ab, abc, mid, q.halvings - 1};
        ++top;
    }
    return lines;
}

// The middle fifth of a glyph's box (its first side the top), as the glyph's stem.
QPolygonF stem(const QPolygonF &box)
{
    const QPointF a = box[0], b = box[1], c = box[2], d = box[3];
    return QPolygonF({a + (b - a) * 0.4, a + (b - a) * 0.6, d + (c - d) * 0.6, d + (c - d) * 0.4});
}

// The device's pixels: images and pixmaps count them, other devices count units of the
// device pixel ratio.
QRectF devicePixels(const QPaintDevice &device)
{
    const bool physical = device.devType() == QInternal::Image || device.devType() == QInternal::Pixmap;
    const qreal ratio = physical ? 1 : std::max<qreal>(device.devicePixelRatio(), 1);
    return QRectF(0, 0, device.width() * ratio, device.height() * ratio);
}

// One play(): the device context, the object table and the painter.
class Playback
{
public:
    Playback(const ParsedFile &data, QPainter &painter, const QRectF &target)
        : m_data(data), m_painter(painter)
    {
        m_deviceBase = painter.worldTransform();
        m_entryDevice = painter.deviceTransform();
        m_deviceRect = devicePixels(*painter.device());
        m_baseClipped = painter.hasClipping();
        if (m_baseClipped)
            m_baseClip = painter.clipRegion();
        const QRectF box(data.bounds);
        m_toTarget = QTransform::fromTranslate(-box.left(), -box.top())
                     * QTransform::fromScale(target.width() / box.width(), target.height() / box.height())
                     * QTransform::fromTranslate(target.left(), target.top());
        m_dc.windowOrg = m_dc.viewportOrg = box.topLeft();
        m_dc.windowExt = m_dc.viewportExt = QPointF(box.width(), box.height());
        m_objectLimit = std::clamp(data.objectCount, 0, MaxObjects);
        m_painter.setRenderHint(QPainter::Antialiasing, true);
        m_painter.setRenderHint(QPainter::TextAntialiasing, true);
        m_painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        updateMapping();
        updateVisible();
    }

    void run()
    {
        for (const RecordRef &rec : m_data.records) {
            if (m_work > WorkBudget) {
                m_stats.workEnded = true;
                break;
            }
            ++m_work;
            const Params p(m_data.bytes.constData() + rec.offset, rec.bytes);
            dispatch(rec.function, p);
        }
    }

    WmfPlayer::PlayStats stats() const { return m_stats; }

private:
    void dispatch(quint16 function, const Params &p);

    // Logical units to target device units.
    QTransform logicalToTarget() const
    {
        const DcState &s = m_dc;
        qreal sx = 1, sy = 1;
        if (s.mapMode != 1) { // anything but MM_TEXT maps the window onto the viewport
            sx = s.viewportExt.x() / s.windowExt.x();
            sy = s.viewportExt.y() / s.windowExt.y();
            if (s.mapMode == 7) { // MM_ISOTROPIC: one scale, the smaller, signs kept
                const qreal m = std::min(std::abs(sx), std::abs(sy));
                sx = std::copysign(m, sx);
                sy = std::copysign(m, sy);
            }
        }
        const QTransform logical(sx, 0, 0, sy, s.viewportOrg.x() - s.windowOrg.x() * sx,
                                 s.viewportOrg.y() - s.windowOrg.y() * sy);
        return logical * m_toTarget;
    }

    void updateMapping()
    {
        m_logical = logicalToTarget();
        m_pixels = m_logical * m_entryDevice;
        m_painter.setWorldTransform(m_logical * m_deviceBase);
    }

    // The device pixels the clip leaves, for the work estimates.
    void updateVisible()
    {
        m_visible = m_deviceRect;
        if (m_painter.hasClipping())
            m_visible = m_visible.intersected(m_painter.deviceTransform().mapRect(m_painter.clipBoundingRect()));
    }

    // The painter's own clip stays in force under the picture's clip.
    void applyClip()
    {
        m_painter.setWorldTransform(m_deviceBase);
        if (m_dc.clipped)
            spend(m_dc.clip.rectCount());
        if (m_dc.clipped)
            m_painter.setClipRegion(m_baseClipped ? m_baseClip.intersected(m_dc.clip) : m_dc.clip);
        else if (m_baseClipped)
            m_painter.setClipRegion(m_baseClip);
        else
            m_painter.setClipping(false);
        m_painter.setWorldTransform(m_logical * m_deviceBase);
        updateVisible();
    }

    static qreal clampedCoord(qreal v) { return std::clamp(v, -MaxDeviceCoord, MaxDeviceCoord); }
    static QPointF clamped(const QPointF &pt) { return QPointF(clampedCoord(pt.x()), clampedCoord(pt.y())); }

    QRect targetRect(const QRectF &logical) const
    {
        const QRectF r = m_logical.mapRect(logical.normalized());
        return QRectF(clamped(r.topLeft()), clamped(r.bottomRight())).toAlignedRect();
    }

    // Region work grows with the region's rectangles, so each operation is charged by them.
    void clipRect(const Params &p, bool intersect)
    {
        if (!spend(m_dc.clipped ? m_dc.clip.rectCount() : 1))
            return;
        const QRectF r = QRectF(QPointF(p.s16(6), p.s16(4)), QPointF(p.s16(2), p.s16(0)));
        const QRegion rect(targetRect(r));
        if (!m_dc.clipped) {
            m_dc.clip = QRegion(QRect(-(1 << 24), -(1 << 24), 1 << 25, 1 << 25));
            m_dc.clipped = true;
        }
        QRegion next = intersect ? m_dc.clip.intersected(rect) : m_dc.clip.subtracted(rect);
        if (next.rectCount() > MaxClipRects)
            return;
        m_dc.clip = next;
        applyClip();
    }

    qreal deviceScaleX() const { return std::hypot(m_logical.m11(), m_logical.m12()); }
    qreal deviceScaleY() const { return std::hypot(m_logical.m21(), m_logical.m22()); }

    bool drawingOff() const { return m_dc.rop2 == 11; } // R2_NOP

    QColor ropColor(QRgb color) const
    {
        switch (m_dc.rop2) {
        case 1: return QColor(0, 0, 0);         // R2_BLACK
        case 16: return QColor(255, 255, 255);  // R2_WHITE
        case 6: return QColor(255, 255, 255);   // R2_NOT, drawn as a difference with white
        default: return QColor(color);
        }
    }

    QPainter::CompositionMode ropMode() const
    {
        switch (m_dc.rop2) {
        case 6: case 7: case 10: return QPainter::CompositionMode_Difference; // NOT, XORPEN, NOTXORPEN
        case 9: return QPainter::CompositionMode_Multiply;                    // MASKPEN
        case 15: return QPainter::CompositionMode_Lighten;                    // MERGEPEN
        default: return QPainter::CompositionMode_SourceOver;
        }
    }

    QPen currentPen() const
    {
        const PenObj &pen = m_dc.pen;
        const int style = pen.style & 0x0F;
        if (style == 5)
            return Qt::NoPen;
        QPen qpen(ropColor(pen.color));
        const qreal deviceWidth = pen.width * deviceScaleX();
        const bool cosmetic = pen.width <= 0 || deviceWidth < 1.0;
        if (cosmetic) {
            qpen.setCosmetic(true);
            qpen.setWidthF(1.0);
        } else {
            qpen.setWidthF(pen.width);
        }
        // Styled pens are one pixel wide in GDI; wider pens draw solid.
        if (cosmetic && style >= 1 && style <= 4)
            qpen.setDashPattern(dashPattern(style));
        switch (pen.style & 0x0F00) {
        case 0x0100: qpen.setCapStyle(Qt::SquareCap); break;
        case 0x0200: qpen.setCapStyle(Qt::FlatCap); break;
        default: qpen.setCapStyle(Qt::RoundCap); break;
        }
        switch (pen.style & 0xF000) {
        case 0x1000: qpen.setJoinStyle(Qt::BevelJoin); break;
        case 0x2000: qpen.setJoinStyle(Qt::MiterJoin); break;
        default: qpen.setJoinStyle(Qt::RoundJoin); break;
        }
        return qpen;
    }

    QBrush currentBrush() const
    {
        const BrushObj &b = m_dc.brush;
        switch (b.style) {
        case 0: return QBrush(ropColor(b.color));
        case 1: return Qt::NoBrush;
        case 2: {
            static constexpr Qt::BrushStyle hatches[] = {Qt::HorPattern, Qt::VerPattern, Qt::FDiagPattern,
                                                         Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
            return QBrush(ropColor(b.color), hatches[std::clamp(b.hatch, 0, 5)]);
        }
        default:
            if (!b.pattern.isNull())
                return QBrush(b.pattern);
            return QBrush(ropColor(b.color));
        }
    }

    void preparePainter(bool withBrush)
    {
        m_painter.setPen(currentPen());
        m_painter.setBrush(withBrush ? currentBrush() : QBrush(Qt::NoBrush));
        m_painter.setBackgroundMode(m_dc.bkOpaque ? Qt::OpaqueMode : Qt::TransparentMode);
        m_painter.setBackground(QColor(m_dc.bkColor));
        m_painter.setCompositionMode(ropMode());
    }

    void drawPath(const QPainterPath &path, bool fill)
    {
        if (drawingOff())
            return;
        auto curves = [&] {
            const qreal threshold = curveThreshold();
            Curves c;
            for (int i = 1; i + 2 < path.elementCount(); ++i) {
                if (path.elementAt(i).type != QPainterPath::CurveToElement)
                    continue;
                ++c.curves;
                c.lines += flattenedLines(path.elementAt(i - 1), path.elementAt(i), path.elementAt(i + 1), path.elementAt(i + 2),
                                          threshold);
            }
            return c;
        };
        if (!affordOutline(path.controlPointRect(), path.elementCount(), curves, [&] { return devicePolygons(path); }, fill,
                           false))
            return;
        m_painter.drawPath(path);
    }

    // The painter cuts curves into lines in logical units, to a quarter of a device pixel;
    // pieces shorter than a unit are cut until their control points lie that close to their
    // start, which for a small picture drawn large makes hundreds of lines.
    qreal curveThreshold() const
    {
        const qreal scale = std::max(std::hypot(m_pixels.m11(), m_pixels.m12()), std::hypot(m_pixels.m21(), m_pixels.m22()));
        return scale > 0 ? 0.25 / scale : 0.25;
    }

    // The path's polygons in device pixels for the estimates, its curves cut coarsely: the
    // work follows their length, not how finely they are cut.
    QList<QPolygonF> devicePolygons(const QPainterPath &path) const
    {
        constexpr qreal coarse = 16;
        QList<QPolygonF> polygons = path.toSubpathPolygons(m_pixels * QTransform::fromScale(1 / coarse, 1 / coarse));
        for (QPolygonF &poly : polygons)
            for (QPointF &point : poly)
                point *= coarse;
        return polygons;
    }

    // Prepares the painter for filling (fill) and outlining polygons of some points within
    // bounds (logical units) with the current brush and pen, and takes their work from the
    // budget. The painter is prepared, the curves counted and the polygons made, in device
    // pixels, and weighed only when the pixels of the bounds and a pass over the points leave
    // room: so a shape that does not fit costs little more than its record, and what the
    // skipped shapes cost to weigh leaves room for small shapes after them.
    template<typename CurvesOf, typename Polygons>
    bool affordOutline(const QRectF &bounds, qsizetype points, CurvesOf curves, Polygons polygons, bool fill, bool closed)
    {
        double least = PathWork + double(points) * 3 * SideEstimateWork;
        if (fill && m_dc.brush.style != 1) // BS_NULL
            least += overlapArea(m_pixels.mapRect(bounds), m_visible) * SolidPixelWork;
        if (!(least <= double(WmfPlayer::FillBudget - m_stats.fillWork))) {
            ++m_stats.skipped;
            return false;
        }
        preparePainter(fill);
        double estimating = 0;
        const double work = outlineWork(polygons(), curves(), fill, closed, &estimating);
        return afford(work, estimating);
    }

    // Takes the work, and that of estimating it, from the fill budget; false, and the
    // drawing counted as skipped, when it does not fit what is left.
    bool afford(double work, double estimating = 0)
    {
        const double left = double(WmfPlayer::FillBudget - m_stats.fillWork);
        if (!(work + estimating <= left)) {
            m_stats.fillWork += qint64(std::min(left, std::ceil(estimating)));
            ++m_stats.skipped;
            return false;
        }
        m_stats.fillWork += qint64(std::ceil(work + estimating));
        return true;
    }

    // Per pixel for the painter's composition and the brush (or pen) of that style.
    double pixelWork(Qt::BrushStyle style) const
    {
        const bool pattern = style != Qt::SolidPattern;
        const bool rop = m_painter.compositionMode() != QPainter::CompositionMode_SourceOver;
        return pattern && rop ? PatternRopPixelWork : pattern || rop ? PatternPixelWork : SolidPixelWork;
    }

    // Filling (fill) and outlining the polygons, in device pixels, of a path with some
    // curves, with the painter's brush and pen; closed also outlines each polygon's closing
    // edge. The work of the estimate itself is added to *estimating.
    double outlineWork(const QList<QPolygonF> &polygons, Curves curves, bool fill, bool closed, double *estimating) const
    {
        *estimating += double(curves.lines) * SideEstimateWork;
        double work = PathWork + double(curves.lines) * CurveLineWork;
        if (fill && m_painter.brush().style() != Qt::NoBrush) {
            const OutlineWork outline(polygons, true, 0, m_visible);
            work += outline.work(pixelWork(m_painter.brush().style()));
            *estimating += outline.estimating();
        }
        const QPen pen = m_painter.pen();
        if (pen.style() == Qt::NoPen)
            return work;
        if (pen.isCosmetic()) { // drawn pixel by pixel along the lines
            double length = 0;
            for (const QPolygonF &poly : polygons) {
                *estimating += double(poly.size()) * SideEstimateWork;
                for (qsizetype i = 0; i + 1 < poly.size(); ++i)
                    length += clippedLength(poly[i], poly[i + 1], m_visible) + 1;
                if (closed && poly.size() > 2)
                    length += clippedLength(poly.last(), poly.first(), m_visible) + 1;
            }
            return work + double(curves.curves) * CosmeticCurveWork + length * CosmeticPixelWork;
        }
        const qreal scale = std::max(std::hypot(m_pixels.m11(), m_pixels.m12()), std::hypot(m_pixels.m21(), m_pixels.m22()));
        const OutlineWork outline(polygons, closed, pen.widthF() * scale, m_visible);
        *estimating += outline.estimating();
        // The stroke's outline has the curves offset to both sides, cut into lines again, and
        // round joins and caps: arcs of the pen's radius at each point.
        work += StrokeWork + double(curves.curves) * StrokeCurveWork + 2 * double(curves.lines) * CurveLineWork;
        if (pen.joinStyle() == Qt::RoundJoin || pen.capStyle() == Qt::RoundCap) {
            const qreal r = pen.widthF() / 2, k = 0.5523 * r;
            const qsizetype arc = 2 * flattenedLines(QPointF(r, 0), QPointF(r, k), QPointF(k, r), QPointF(0, r), curveThreshold());
            double points = 0;
            for (const QPolygonF &poly : polygons)
                points += double(poly.size());
            work += points * double(arc) * CurveLineWork;
        }
        return work + outline.work(pixelWork(Qt::SolidPattern));
    }

    // Filling the rectangle (logical units) with a brush of that style.
    double rectWork(const QRectF &logical, Qt::BrushStyle style) const
    {
        return ShapeWork + overlapArea(m_pixels.mapRect(logical), m_visible) * pixelWork(style);
    }

    bool spend(qint64 amount)
    {
        m_work += amount;
        return m_work <= WorkBudget;
    }

    // Points of a Polyline/Polygon record; empty when the count does not fit the record.
    QPolygonF points(const Params &p, qsizetype pos, qint64 count) const
    {
        QPolygonF poly;
        if (count <= 0 || !p.has(pos, count * 4))
            return poly;
        poly.reserve(count);
        for (qint64 i = 0; i < count; ++i)
            poly.append(QPointF(p.s16(pos + 4 * i), p.s16(pos + 4 * i + 2)));
        return poly;
    }

    // Left, top, right, bottom from the record's reversed words starting at pos.
    static QRectF box(const Params &p, qsizetype pos)
    {
        return QRectF(QPointF(p.s16(pos + 6), p.s16(pos + 4)), QPointF(p.s16(pos + 2), p.s16(pos))).normalized();
    }

    void arcLike(const Params &p, int kind);
    void text(const Params &p, qsizetype stringPos, qsizetype count, QPointF ref, int options,
              const QRectF &rect, qsizetype dxPos);
    void blit(const QRectF &dest, const QImage &image, const QRect &source, quint32 rop);
    void dibBlit(const Params &p, qsizetype dibAt, bool paletteIndexes, QRect source, bool yFromBottom,
                 const QRectF &dest, quint32 rop);
    void patBlt(const QRectF &dest, quint32 rop);

    void createObject(Object object)
    {
        int slot;
        if (!m_free.empty()) {
            slot = *m_free.begin();
            m_free.erase(m_free.begin());
        } else if (int(m_objects.size()) < m_objectLimit) {
            slot = int(m_objects.size());
            m_objects.emplace_back();
        } else {
            return; // the table is full: GDI fails the create
        }
        m_objects[size_t(slot)] = std::move(object);
    }

    void selectObject(int slot)
    {
        if (slot < 0 || slot >= int(m_objects.size()))
            return;
        const Object &o = m_objects[size_t(slot)];
        if (const auto *pen = std::get_if<PenObj>(&o))
            m_dc.pen = *pen;
        else if (const auto *brush = std::get_if<BrushObj>(&o))
            m_dc.brush = *brush;
        else if (const auto *font = std::get_if<FontObj>(&o))
            m_dc.font = *font;
    }

    void deleteObject(int slot)
    {
        if (slot < 0 || slot >= int(m_objects.size()) || std::holds_alternative<NoObj>(m_objects[size_t(slot)])
            || m_free.count(slot))
            return;
        m_objects[size_t(slot)] = NoObj{};
        m_free.insert(slot);
    }

    const ParsedFile &m_data;
    QPainter &m_painter;
    QTransform m_deviceBase;   // the painter's own transform
    QTransform m_entryDevice;  // the painter's device transform
    QRectF m_deviceRect;       // the device's pixels
    QRectF m_visible;          // those the clip leaves
    QTransform m_pixels;       // logical units to device pixels
    WmfPlayer::PlayStats m_stats;
    bool m_baseClipped = false;
    QRegion m_baseClip;
    QTransform m_toTarget;     // bounding box units to target
    QTransform m_logical;      // logical units to target
    DcState m_dc;
    std::vector<DcState> m_saved;
    std::vector<Object> m_objects;
    std::set<int> m_free;      // deleted slots below m_objects.size()
    int m_objectLimit = 0;
    qint64 m_work = 0;
    qint64 m_patternPixels = 0; // of the pattern brushes decoded
};

void Playback::arcLike(const Params &p, int kind)
{
    if (p.size() < 16)
        return;
    const QRectF rect = box(p, 8);
    const QPointF end(p.s16(2), p.s16(0));
    const QPointF start(p.s16(6), p.s16(4));
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    const QPointF c = rect.center();
    const qreal rx = rect.width() / 2, ry = rect.height() / 2;
    // Qt's angles grow counter-clockwise in the painter's logical frame, parametric on the
    // ellipse; GDI draws counter-clockwise as seen on the device, so a mapping that flips one
    // axis reverses the logical direction.
    auto angle = [&](const QPointF &pt) {
        const qreal a = std::atan2(-(pt.y() - c.y()) / ry, (pt.x() - c.x()) / rx) * 180.0 / M_PI;
        return a < 0 ? a + 360.0 : a;
    };
    const qreal a0 = angle(start), a1 = angle(end);
    const bool flipped = m_logical.determinant() < 0;
    qreal sweep = flipped ? a0 - a1 : a1 - a0;
    while (sweep <= 0)
        sweep += 360.0;   // equal points draw the whole ellipse
    if (flipped)
        sweep = -sweep;
    QPainterPath path;
    if (kind == 2)
        path.moveTo(c);
    else
        path.arcMoveTo(rect, a0);
    path.arcTo(rect, a0, sweep);
    if (kind != 0)
        path.closeSubpath();
    drawPath(path, kind != 0);
}

void Playback::text(const Params &p, qsizetype stringPos, qsizetype count, QPointF ref, int options,
                    const QRectF &rect, qsizetype dxPos)
{
    if (count < 0 || !p.has(stringPos, count) || !spend(count))
        return;
    // Skipped before the font is made when the characters alone do not fit (the current
    // position then stays).
    if (!(TextWork + GlyphWork * double(count) <= double(WmfPlayer::FillBudget - m_stats.fillWork))) {
        ++m_stats.skipped;
        return;
    }
    const QString str = decodeText(m_dc.font, p.at(stringPos), count);
    const bool updateCp = m_dc.textAlign & 1;
    if (updateCp)
        ref = m_dc.position;

    // The font in target pixels: GDI scales text with the mapping but never mirrors it.
    const FontObj &f = m_dc.font;
    const qreal sy = deviceScaleY(), sx = deviceScaleX();
    QFont font;
    font.setFamilies(fontFamilies(f));
    font.setStyleHint(styleHint(f.pitchAndFamily));
    font.setWeight(QFont::Weight(std::clamp(f.weight <= 0 ? 400 : f.weight, 1, 1000)));
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    font.setStrikeOut(f.strikeout);
    font.setKerning(false);
    // Height 0 (and no font selected) is the default size on the device, not in logical units.
    const qreal deviceDpi = m_painter.device() ? m_painter.device()->logicalDpiY() : 96;
    qreal em = f.height == 0 ? DefaultFontPixels * std::clamp<qreal>(deviceDpi, 1, 9600) / 96
                             : std::abs(f.height) * sy;
    const int probe = 100;
    font.setPixelSize(probe);
    if (f.height > 0) { // cell height: ascent plus descent
        const QFontMetricsF m(font);
        if (m.ascent() + m.descent() > 0)
            em *= probe / (m.ascent() + m.descent());
    }
    em = std::min(em, MaxFontPixels);
    if (!(em > 0.01))
        return;
    const int pixels = std::max(1, int(std::lround(em)));
    font.setPixelSize(pixels);
    const qreal scale = em / pixels;
    if (f.width > 0) {
        const QFontMetricsF m(font);
        const qreal natural = m.averageCharWidth() * scale;
        if (natural > 0)
            font.setStretch(int(std::lround(std::clamp<qreal>(f.width * sx / natural * 100, 1, 4000))));
    }
    const QFontMetricsF metrics(font);

    // Character advances in target pixels: from the dx array, else from the font.
    std::vector<qreal> advances;
    qreal total = 0;
    if (dxPos >= 0 && p.has(dxPos, count * 2)) {
        advances.resize(size_t(count));
        for (qsizetype i = 0; i < count; ++i) {
            advances[size_t(i)] = clampedCoord(p.s16(dxPos + 2 * i) * sx);
            total += advances[size_t(i)];
        }
    } else {
        total = metrics.horizontalAdvance(str) * scale;
    }

    total = clampedCoord(total);
    const QPointF origin = clamped(m_logical.map(ref));
    qreal x0 = 0;
    switch (m_dc.textAlign & 6) {
    case 2: x0 = -total; break;
    case 6: x0 = -total / 2; break;
    default: break;
    }
    qreal baseline = 0;
    switch (m_dc.textAlign & 24) {
    case 8: baseline = -metrics.descent() * scale; break;
    case 24: break;
    default: baseline = metrics.ascent() * scale; break;
    }

    // The glyphs' boxes in device pixels: each character's where the dx array places it,
    // else along the run. Glyphs larger than the glyph cache holds are filled as outlines,
    // taken here as a box and a stem, four sides of the glyph's height: a run as one
    // outline, characters placed one by one each as its own.
    const qreal ascent = metrics.ascent() * scale, height = (metrics.ascent() + metrics.descent()) * scale;
    QTransform local = QTransform::fromTranslate(origin.x(), origin.y());
    if (f.escapement)
        local.rotate(-f.escapement / 10.0);
    const QTransform toPixels = local * m_entryDevice;
    const bool outlines = em * std::sqrt(std::abs(toPixels.determinant())) > MaxCachedGlyph;
    double work = TextWork, estimating = 0;
    QList<QPolygonF> run;
    double alone = -1; // one glyph drawn by itself, where the device shows all of it
    auto glyph = [&](qreal x, qreal width) {
        const QPolygonF box = toPixels.map(QPolygonF(QRectF(clampedCoord(x), baseline - ascent, width, height)));
        const double visible = overlapArea(box.boundingRect(), m_visible);
        work += advances.empty() ? GlyphWork : GlyphWork + GlyphCallWork;
        estimating += SideEstimateWork;
        if (visible <= 0)
            return;
        if (!outlines) {
            work += visible * GlyphPixelWork;
        } else if (advances.empty()) {
            run << box << stem(box);
        } else {
            if (alone < 0) {
                const QRectF bounds = box.boundingRect();
                const QPolygonF placed = box.translated(m_visible.topLeft() - bounds.topLeft());
                const OutlineWork one({placed, stem(placed)}, true, 0, m_visible);
                alone = OutlineGlyphWork + one.work(SolidPixelWork);
                estimating += one.estimating();
            }
            work += alone;
        }
    };
    if (advances.empty()) {
        const qreal each = total / qreal(count);
        for (qsizetype i = 0; i < count; ++i)
            glyph(x0 + each * qreal(i), std::max(std::abs(each), height));
    } else {
        qreal x = x0;
        for (const qreal advance : advances) {
            glyph(x, std::max(std::abs(advance), height));
            x += advance;
        }
    }
    if (!run.isEmpty()) {
        const OutlineWork outline(run, true, 0, m_visible);
        work += outline.work(SolidPixelWork);
        estimating += outline.estimating();
    }
    if (m_dc.bkOpaque && !(options & 0x0002))
        work += overlapArea(toPixels.mapRect(QRectF(x0, baseline - ascent, total, height)), m_visible) * SolidPixelWork;
    if (options & 0x0002)
        work += rectWork(rect, Qt::SolidPattern);
    if (!afford(work, estimating)) {
        if (updateCp && sx > 0)
            m_dc.position.rx() += (m_logical.m11() < 0 ? -total : total) / sx;
        return;
    }

    if (options & 0x0002) { // ETO_OPAQUE: the rectangle in the background colour
        m_painter.save();
        m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        m_painter.fillRect(rect, QColor(m_dc.bkColor));
        m_painter.restore();
    }

    m_painter.save();
    if (options & 0x0004)
        m_painter.setClipRect(rect, Qt::IntersectClip);
    m_painter.setWorldTransform(local * m_deviceBase);
    if (m_dc.bkOpaque && !(options & 0x0002) && !drawingOff())
        m_painter.fillRect(QRectF(x0, baseline - metrics.ascent() * scale, total,
                                  (metrics.ascent() + metrics.descent()) * scale),
                           QColor(m_dc.bkColor));
    m_painter.scale(scale, scale);
    m_painter.setFont(font);
    m_painter.setPen(ropColor(m_dc.textColor));
    m_painter.setCompositionMode(ropMode());
    if (!drawingOff()) {
        if (advances.empty()) {
            m_painter.drawText(QPointF(x0 / scale, baseline / scale), str);
        } else {
            qreal x = x0;
            for (qsizetype i = 0; i < str.size() && i < qsizetype(advances.size()); ++i) {
                m_painter.drawText(QPointF(clampedCoord(x) / scale, baseline / scale), QString(str.at(i)));
                x += advances[size_t(i)];
            }
        }
    }
    m_painter.restore();
    if (updateCp && sx > 0)
        m_dc.position.rx() += (m_logical.m11() < 0 ? -total : total) / sx;
}

void Playback::blit(const QRectF &dest, const QImage &image, const QRect &source, quint32 rop)
{
    if (image.isNull() || drawingOff())
        return;
    QRect src = source.normalized().intersected(image.rect());
    if (src.isEmpty())
        return;
    const double visible = overlapArea(m_pixels.mapRect(dest), m_visible);
    if (!spend(qint64(src.width()) * src.height() / 16)
        || !afford(ShapeWork + (visible > 0 ? ImageWork : 0) + visible * ImagePixelWork))
        return;
    QImage part = image.copy(src);
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
    switch (rop >> 16) {
    case 0x88: mode = QPainter::CompositionMode_Multiply; break;   // SRCAND
    case 0xEE: mode = QPainter::CompositionMode_Lighten; break;    // SRCPAINT
    case 0x66: mode = QPainter::CompositionMode_Difference; break; // SRCINVERT
    case 0x33: part.invertPixels(); break;                         // NOTSRCCOPY
    default: break;
    }
    // A negative source or destination extent mirrors the bits, as StretchBlt does.
    QImage shown = part.mirrored(source.width() < 0, source.height() < 0);
    m_painter.save();
    m_painter.setCompositionMode(mode);
    m_painter.drawImage(dest, shown);
    m_painter.restore();
}

// A bitmap record's bits onto dest. The bitmap is weighed and its source rectangle checked
// before its pixels are decoded. StretchDIBits and SetDIBitsToDevice count the source y from
// the bottom row of a bottom-up bitmap; the blits take it from the top.
void Playback::dibBlit(const Params &p, qsizetype dibAt, bool paletteIndexes, QRect source, bool yFromBottom,
                       const QRectF &dest, quint32 rop)
{
    if (drawingOff())
        return;
    const std::optional<DibInfo> dib = parseDib(p, dibAt, paletteIndexes);
    if (!dib)
        return;
    if (yFromBottom && !dib->topDown)
        source.moveTop(int(dib->height) - source.top() - source.height());
    if (source.normalized().intersected(QRect(0, 0, int(dib->width), int(dib->height))).isEmpty())
        return;
    if (!spend(dib->pixels() / PixelsPerWork))
        return;
    blit(dest, decodeDib(p, *dib), source, rop);
}

void Playback::patBlt(const QRectF &dest, quint32 rop)
{
    if (drawingOff())
        return;
    const bool brush = rop != 0x00000042 && rop != 0x00FF0062 && rop != 0x00550009;
    const Qt::BrushStyle style = brush ? currentBrush().style() : Qt::SolidPattern;
    if (!afford(rectWork(dest, rop == 0x00550009 || rop == 0x005A0049 ? Qt::Dense1Pattern : style)))
        return;
    m_painter.save();
    m_painter.setPen(Qt::NoPen);
    switch (rop) {
    case 0x00000042: m_painter.fillRect(dest, Qt::black); break;  // BLACKNESS
    case 0x00FF0062: m_painter.fillRect(dest, Qt::white); break;  // WHITENESS
    case 0x00550009:                                              // DSTINVERT
        m_painter.setCompositionMode(QPainter::CompositionMode_Difference);
        m_painter.fillRect(dest, Qt::white);
        break;
    case 0x00AA0029: break;                                       // the destination kept
    case 0x005A0049:                                              // PATINVERT
        m_painter.setCompositionMode(QPainter::CompositionMode_Difference);
        m_painter.fillRect(dest, currentBrush());
        break;
    default:                                                      // PATCOPY and the rest
        m_painter.setBackgroundMode(m_dc.bkOpaque ? Qt::OpaqueMode : Qt::TransparentMode);
        m_painter.setBackground(QColor(m_dc.bkColor));
        m_painter.fillRect(dest, currentBrush());
        break;
    }
    m_painter.restore();
}

// Records that draw: once what is left of the fill budget would not take a few small
// shapes, they are skipped before anything of them is read.
bool drawsShapes(quint16 function)
{
    switch (function) {
    case RecLineTo: case RecPolyline: case RecPolygon: case RecPolyPolygon: case RecRectangle:
    case RecRoundRect: case RecEllipse: case RecArc: case RecChord: case RecPie: case RecSetPixel:
    case RecTextOut: case RecExtTextOut: case RecStretchDib: case RecBitBlt: case RecStretchBlt:
    case RecDibStretchBlt: case RecDibBitBlt: case RecSetDibToDev: case RecPatBlt:
        return true;
    default:
        return false;
    }
}

void Playback::dispatch(quint16 function, const Params &p)
{
    if (drawsShapes(function) && !(double(WmfPlayer::FillBudget - m_stats.fillWork) >= 4 * PathWork)) {
        ++m_stats.skipped;
        return;
    }
    DcState &s = m_dc;
    switch (function) {
    case RecSetWindowOrg:
        s.windowOrg = QPointF(p.s16(2), p.s16(0));
        updateMapping();
        break;
    case RecSetWindowExt:
        if (p.s16(0) != 0 && p.s16(2) != 0) {
            s.windowExt = QPointF(p.s16(2), p.s16(0));
            updateMapping();
        }
        break;
    case RecSetViewportOrg:
        s.viewportOrg = QPointF(p.s16(2), p.s16(0));
        updateMapping();
        break;
    case RecSetViewportExt:
        if (p.s16(0) != 0 && p.s16(2) != 0) {
            s.viewportExt = QPointF(p.s16(2), p.s16(0));
            updateMapping();
        }
        break;
    case RecOffsetWindowOrg:
        s.windowOrg += QPointF(p.s16(2), p.s16(0));
        updateMapping();
        break;
    case RecOffsetViewportOrg:
        s.viewportOrg += QPointF(p.s16(2), p.s16(0));
        updateMapping();
        break;
    case RecScaleWindowExt:
    case RecScaleViewportExt: {
        const int yDen = p.s16(0), yNum = p.s16(2), xDen = p.s16(4), xNum = p.s16(6);
        if (!xDen || !yDen || !xNum || !yNum)
            break;
        QPointF &ext = function == RecScaleWindowExt ? s.windowExt : s.viewportExt;
        const QPointF next(ext.x() * xNum / xDen, ext.y() * yNum / yDen);
        if (std::abs(next.x()) < 1e-6 || std::abs(next.y()) < 1e-6 || std::abs(next.x()) > 1e9
            || std::abs(next.y()) > 1e9)
            break;
        ext = next;
        updateMapping();
        break;
    }
    case RecSetMapMode:
        s.mapMode = p.u16(0);
        updateMapping();
        break;
    case RecSetBkColor: s.bkColor = p.color(0); break;
    case RecSetTextColor: s.textColor = p.color(0); break;
    case RecSetBkMode: s.bkOpaque = p.u16(0) == 2; break;
    case RecSetTextAlign: s.textAlign = p.u16(0); break;
    case RecSetPolyFillMode: s.winding = p.u16(0) == 2; break;
    case RecSetRop2: s.rop2 = p.u16(0); break;
    case RecSaveDC:
        if (m_saved.size() < MaxSavedStates)
            m_saved.push_back(m_dc);
        break;
    case RecRestoreDC: {
        const int n = p.s16(0);
        const qint64 depth = qint64(m_saved.size());
        const qint64 keep = n < 0 ? depth + n : qint64(n) - 1; // states left after the one restored
        if (n == 0 || keep < 0 || keep >= depth)
            break;
        m_dc = m_saved[size_t(keep)];
        m_saved.resize(size_t(keep));
        updateMapping();
        applyClip();
        break;
    }
    case RecIntersectClipRect: clipRect(p, true); break;
    case RecExcludeClipRect: clipRect(p, false); break;
    case RecSelectClipRegion: // region objects are not kept: a null region ends the clip
        s.clipped = false;
        applyClip();
        break;

    case RecCreatePenIndirect: {
        PenObj pen;
        pen.style = p.u16(0);
        pen.width = p.s16(2);
        pen.color = p.color(6);
        createObject(pen);
        break;
    }
    case RecCreateBrushIndirect: {
        BrushObj brush;
        brush.style = p.u16(0);
        brush.color = p.color(2);
        brush.hatch = p.u16(6);
        if (brush.style > 2) // pattern styles without a bitmap here: a solid approximation
            brush.style = 0;
        createObject(brush);
        break;
    }
    case RecDibCreatePatternBrush: {
        BrushObj brush;
        brush.style = 5;
        brush.color = qRgb(128, 128, 128);
        const int usage = p.u16(2);
        const std::optional<DibInfo> dib = parseDib(p, 4, usage == 1);
        if (dib && dib->pixels() <= MaxPatternPixels && spend(dib->pixels() / PixelsPerWork)
            && m_patternPixels + dib->pixels() <= MaxPatternTotalPixels) {
            m_patternPixels += dib->pixels();
            brush.pattern = decodeDib(p, *dib);
        }
        createObject(brush);
        break;
    }
    case RecCreateFontIndirect: {
        FontObj font;
        font.height = p.s16(0);
        font.width = p.s16(2);
        font.escapement = p.s16(4);
        font.weight = p.s16(8);
        font.italic = p.u8(10);
        font.underline = p.u8(11);
        font.strikeout = p.u8(12);
        font.charset = p.u8(13);
        font.pitchAndFamily = p.u8(17);
        qsizetype len = 0;
        while (len < 32 && p.has(18 + len, 1) && p.u8(18 + len))
            ++len;
        // The face name is a name, not text in the font's character set: a symbol font's
        // name must not become glyph indexes.
        font.face = CodePage::decode(CodePage::Western, QByteArrayView(p.at(std::min<qsizetype>(18, p.size())), len));
        createObject(font);
        break;
    }
    case RecCreatePalette:
    case RecCreatePatternBrush:
    case RecCreateRegion:
        createObject(OtherObj{}); // owns its slot, so later slot numbers stay right
        break;
    case RecSelectObject: selectObject(p.u16(0)); break;
    case RecDeleteObject: deleteObject(p.u16(0)); break;

    case RecMoveTo:
        s.position = QPointF(p.s16(2), p.s16(0));
        break;
    case RecLineTo: {
        const QPointF to(p.s16(2), p.s16(0));
        QPainterPath path(s.position);
        path.lineTo(to);
        s.position = to;
        drawPath(path, false);
        break;
    }
    case RecPolyline:
    case RecPolygon: {
        const qint64 count = p.s16(0);
        const QPolygonF poly = points(p, 2, count);
        if (poly.size() < 2 || !spend(poly.size()))
            break;
        if (drawingOff())
            break;
        if (!affordOutline(poly.boundingRect(), poly.size(), [] { return Curves(); }, [&] { return QList<QPolygonF>{m_pixels.map(poly)}; },
                           function == RecPolygon, function == RecPolygon))
            break;
        if (function == RecPolyline)
            m_painter.drawPolyline(poly);
        else
            m_painter.drawPolygon(poly, s.winding ? Qt::WindingFill : Qt::OddEvenFill);
        break;
    }
    case RecPolyPolygon: {
        const int n = p.u16(0);
        if (n <= 0 || !p.has(2, qint64(n) * 2))
            break;
        qint64 total = 0;
        for (int i = 0; i < n; ++i)
            total += p.u16(2 + 2 * i);
        qsizetype pos = 2 + qsizetype(n) * 2;
        if (!p.has(pos, total * 4) || !spend(total))
            break;
        QPainterPath path;
        path.setFillRule(s.winding ? Qt::WindingFill : Qt::OddEvenFill);
        for (int i = 0; i < n; ++i) {
            const int count = p.u16(2 + 2 * i);
            const QPolygonF poly = points(p, pos, count);
            pos += qsizetype(count) * 4;
            if (poly.size() < 2)
                continue;
            path.addPolygon(poly);
            path.closeSubpath();
        }
        drawPath(path, true);
        break;
    }
    case RecRectangle: {
        if (p.size() < 8)
            break;
        QPainterPath path;
        path.addRect(box(p, 0));
        drawPath(path, true);
        break;
    }
    case RecRoundRect: {
        if (p.size() < 12)
            break;
        const QRectF r = box(p, 4);
        const qreal rx = std::min<qreal>(std::abs(p.s16(2)) / 2.0, r.width() / 2);
        const qreal ry = std::min<qreal>(std::abs(p.s16(0)) / 2.0, r.height() / 2);
        QPainterPath path;
        path.addRoundedRect(r, rx, ry);
        drawPath(path, true);
        break;
    }
    case RecEllipse: {
        if (p.size() < 8)
            break;
        QPainterPath path;
        path.addEllipse(box(p, 0));
        drawPath(path, true);
        break;
    }
    case RecArc: arcLike(p, 0); break;
    case RecChord: arcLike(p, 1); break;
    case RecPie: arcLike(p, 2); break;
    case RecSetPixel: {
        if (p.size() < 8 || drawingOff() || !afford(ShapeWork))
            break;
        const QPointF at = clamped(m_logical.map(QPointF(p.s16(6), p.s16(4))));
        m_painter.save();
        m_painter.setWorldTransform(m_deviceBase);
        m_painter.fillRect(QRectF(std::floor(at.x()), std::floor(at.y()), 1, 1), ropColor(p.color(0)));
        m_painter.restore();
        break;
    }

    case RecTextOut: {
        const qsizetype count = p.s16(0);
        const qsizetype padded = (count + 1) & ~qsizetype(1);
        if (count <= 0 || !p.has(2, padded + 4))
            break;
        const QPointF ref(p.s16(2 + padded + 2), p.s16(2 + padded));
        text(p, 2, count, ref, 0, {}, -1);
        break;
    }
    case RecExtTextOut: {
        const QPointF ref(p.s16(2), p.s16(0));
        const qsizetype count = p.s16(4);
        const int options = p.u16(6);
        qsizetype pos = 8;
        QRectF rect;
        if (options & 0x0006) {
            if (!p.has(pos, 8))
                break;
            rect = QRectF(QPointF(p.s16(pos), p.s16(pos + 2)), QPointF(p.s16(pos + 4), p.s16(pos + 6))).normalized();
            pos += 8;
        }
        if (count <= 0) { // an opaque rectangle alone
            if ((options & 0x0002) && !drawingOff() && afford(rectWork(rect, Qt::SolidPattern)))
                m_painter.fillRect(rect, QColor(s.bkColor));
            break;
        }
        const qsizetype padded = (count + 1) & ~qsizetype(1);
        text(p, pos, count, ref, options, rect, pos + padded);
        break;
    }

    case RecStretchDib: {
        if (p.size() < 22)
            break;
        const int srcW = p.s16(8), srcH = p.s16(6);
        const QRect src(p.s16(12), p.s16(10), srcW, srcH);
        const QRectF dest(QPointF(p.s16(20), p.s16(18)), QSizeF(p.s16(16), p.s16(14)));
        dibBlit(p, 22, p.u16(4) == 1, src, true, dest, p.u32(0));
        break;
    }
    case RecBitBlt:
    case RecStretchBlt:
    case RecDibStretchBlt:
    case RecDibBitBlt: {
        const quint32 rop = p.u32(0);
        const qsizetype n = p.size();
        // A record of (function >> 8) + 3 words carries no bitmap: a pattern operation on
        // the destination.
        if (n == qsizetype(function >> 8) * 2) {
            patBlt(QRectF(QPointF(p.s16(n - 2), p.s16(n - 4)), QSizeF(p.s16(n - 6), p.s16(n - 8))), rop);
            break;
        }
        if (function == RecBitBlt || function == RecStretchBlt) // device-dependent bitmaps: skipped
            break;
        QRect src;
        QRectF dest;
        if (function == RecDibStretchBlt) {
            src = QRect(p.s16(10), p.s16(8), p.s16(6), p.s16(4));
            dest = QRectF(QPointF(p.s16(18), p.s16(16)), QSizeF(p.s16(14), p.s16(12)));
        } else {
            const int w = p.s16(10), h = p.s16(8);
            src = QRect(p.s16(6), p.s16(4), w, h);
            dest = QRectF(QPointF(p.s16(14), p.s16(12)), QSizeF(w, h));
        }
        dibBlit(p, function == RecDibStretchBlt ? 20 : 16, false, src, false, dest, rop);
        break;
    }
    case RecSetDibToDev: {
        if (p.size() < 18)
            break;
        const int w = p.s16(12), h = p.s16(10);
        const QRect src(p.s16(8), p.s16(6), w, h);
        dibBlit(p, 18, p.u16(0) == 1, src, true, QRectF(QPointF(p.s16(16), p.s16(14)), QSizeF(w, h)), 0x00CC0020);
        break;
    }
    case RecPatBlt: {
        if (p.size() < 12)
            break;
        patBlt(QRectF(QPointF(p.s16(10), p.s16(8)), QSizeF(p.s16(6), p.s16(4))), p.u32(0));
        break;
    }
    default: // palettes, regions, escapes and the rest draw nothing here
        break;
    }
}

} // namespace

WmfPlayer::WmfPlayer() = default;
WmfPlayer::~WmfPlayer() = default;
WmfPlayer::WmfPlayer(const WmfPlayer &other) = default;
WmfPlayer &WmfPlayer::operator=(const WmfPlayer &other) = default;

bool WmfPlayer::isPlaceable(const QByteArray &bytes)
{
    return bytes.size() >= 4 && Params(bytes.constData(), bytes.size()).u32(0) == PlaceableKey;
}

bool WmfPlayer::load(const QByteArray &bytes, QString *error)
{
    m_data.reset();
    auto fail = [&](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (!isPlaceable(bytes))
        return fail(QStringLiteral("Нет ключа размещаемого метафайла"));
    if (bytes.size() < PlaceableSize + HeaderWords * 2)
        return fail(QStringLiteral("Заголовок метафайла обрезан"));
    const Params head(bytes.constData(), bytes.size());
    const int left = head.s16(6), top = head.s16(8), right = head.s16(10), bottom = head.s16(12);
    const QRect bounds = QRect(QPoint(std::min(left, right), std::min(top, bottom)),
                               QSize(std::abs(right - left), std::abs(bottom - top)));
    if (bounds.isEmpty())
        return fail(QStringLiteral("Пустая рамка метафайла"));

    auto data = std::make_shared<Data>();
    data->bytes = bytes;
    data->bounds = bounds;
    data->unitsPerInch = head.u16(14) ? head.u16(14) : 1440;
    const Params meta(bytes.constData() + PlaceableSize, bytes.size() - PlaceableSize);
    const int headerWords = std::max<int>(HeaderWords, meta.u16(2));
    data->objectCount = meta.u16(10);

    qsizetype pos = PlaceableSize + qsizetype(headerWords) * 2;
    const Params all(bytes.constData(), bytes.size());
    while (pos + 6 <= bytes.size() && data->records.size() < size_t(MaxRecords)) {
        const quint32 words = all.u32(pos);
        const quint16 function = all.u16(pos + 4);
        if (words < 3 || qint64(words) * 2 > bytes.size() - pos || function == RecEof)
            break;
        data->records.push_back({pos + 6, qsizetype(words) * 2 - 6, function});
        pos += qsizetype(words) * 2;
    }
    m_data = std::move(data);
    if (error)
        error->clear();
    return true;
}

bool WmfPlayer::isNull() const { return !m_data; }

QRect WmfPlayer::bounds() const { return m_data ? m_data->bounds : QRect(); }

int WmfPlayer::unitsPerInch() const { return m_data ? m_data->unitsPerInch : 0; }

QSize WmfPlayer::sizeAt(double dpi) const
{
    if (!m_data)
        return {};
    if (!(dpi > 0) || !std::isfinite(dpi))
        dpi = 96.0;
    dpi = std::min(dpi, 1e6);
    double w = m_data->bounds.width() * dpi / m_data->unitsPerInch;
    double h = m_data->bounds.height() * dpi / m_data->unitsPerInch;
    constexpr double maxSide = 4096;
    const double over = std::max(w, h) / maxSide;
    if (over > 1) {
        w /= over;
        h /= over;
    }
    return QSize(std::clamp(int(std::lround(w)), 1, 4096), std::clamp(int(std::lround(h)), 1, 4096));
}

WmfPlayer::PlayStats WmfPlayer::play(QPainter &painter, const QRectF &target) const
{
    if (!m_data || target.isEmpty() || !painter.isActive())
        return {};
    painter.save();
    Playback playback(*m_data, painter, target);
    playback.run();
    painter.restore();
    return playback.stats();
}

QImage WmfPlayer::toImage(const QSize &size, PlayStats *stats) const
{
    if (stats)
        *stats = {};
    if (!m_data)
        return {};
    const QSize s = size.isEmpty() ? sizeAt() : size;
    QImage image(s, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const PlayStats played = play(painter, QRectF(QPointF(0, 0), QSizeF(s)));
    painter.end();
    if (stats)
        *stats = played;
    return image;
}

} // namespace lineo
