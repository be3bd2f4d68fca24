#include "wmfwriter.h"

#include "db/text/codepage.h"

#include <QImage>

#include <algorithm>

namespace lineo {

namespace {

void putWord(QByteArray &out, int value)
{
    const quint16 v = quint16(value);
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}

void putDword(QByteArray &out, quint32 v)
{
    putWord(out, int(v & 0xFFFF));
    putWord(out, int(v >> 16));
}

void putColor(QByteArray &out, QRgb color)
{
    out.append(char(qRed(color)));
    out.append(char(qGreen(color)));
    out.append(char(qBlue(color)));
    out.append('\0');
}

QByteArray words(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        putWord(out, v);
    return out;
}

// GDI draws counted strings padded to a whole word.
void putPaddedString(QByteArray &out, const QByteArray &bytes)
{
    out.append(bytes);
    if (bytes.size() % 2)
        out.append('\0');
}

QByteArray encodeText(const QString &text, int charset)
{
    const int codePage = CodePage::forCharset(charset, CodePage::Cyrillic);
    if (codePage == 0) // symbol fonts: the low byte of each character is its glyph index
        return text.toLatin1();
    return CodePage::encode(codePage, text);
}

constexpr quint32 SrcCopy = 0x00CC0020;

} // namespace

WmfWriter::WmfWriter(const QRect &bounds, int unitsPerInch)
    : m_bounds(bounds), m_unitsPerInch(unitsPerInch)
{
}

// Raw records that create or delete objects keep the slot table right too, as the calls do.
void WmfWriter::record(quint16 function, const QByteArray &parameters)
{
    appendRecord(function, parameters);
    switch (function) {
    case 0x00F7: // CreatePalette
    case 0x01F9: // CreatePatternBrush
    case 0x0142: // DibCreatePatternBrush
    case 0x06FF: // CreateRegion
    case CreatePenIndirect:
    case CreateBrushIndirect:
    case CreateFontIndirect:
        takeSlot();
        break;
    case DeleteObject:
        if (parameters.size() >= 2) {
            const int slot = uchar(parameters[0]) | (uchar(parameters[1]) << 8);
            if (slot < m_slots.size())
                m_slots[slot] = false;
        }
        break;
    default:
        break;
    }
}

void WmfWriter::appendRecord(quint16 function, const QByteArray &parameters)
{
    QByteArray params = parameters;
    if (params.size() % 2)
        params.append('\0');
    const quint32 size = 3 + quint32(params.size() / 2);
    putDword(m_records, size);
    putWord(m_records, function);
    m_records.append(params);
    m_maxRecordWords = std::max(m_maxRecordWords, size);
}

// Coordinate pairs are stored y first in the fixed-size records.
void WmfWriter::setWindowOrg(int x, int y) { appendRecord(SetWindowOrg, words({y, x})); }
void WmfWriter::setWindowExt(int width, int height) { appendRecord(SetWindowExt, words({height, width})); }
void WmfWriter::setViewportOrg(int x, int y) { appendRecord(SetViewportOrg, words({y, x})); }
void WmfWriter::setViewportExt(int width, int height) { appendRecord(SetViewportExt, words({height, width})); }
void WmfWriter::setMapMode(int mode) { appendRecord(SetMapMode, words({mode})); }
void WmfWriter::setBkMode(int mode) { appendRecord(SetBkMode, words({mode})); }
void WmfWriter::setTextAlign(quint16 align) { appendRecord(SetTextAlign, words({align})); }
void WmfWriter::setPolyFillMode(int mode) { appendRecord(SetPolyFillMode, words({mode})); }
void WmfWriter::saveDC() { appendRecord(SaveDC, {}); }
void WmfWriter::restoreDC(int relative) { appendRecord(RestoreDC, words({relative})); }

void WmfWriter::setBkColor(QRgb color)
{
    QByteArray p;
    putColor(p, color);
    appendRecord(SetBkColor, p);
}

void WmfWriter::setTextColor(QRgb color)
{
    QByteArray p;
    putColor(p, color);
    appendRecord(SetTextColor, p);
}

int WmfWriter::takeSlot()
{
    const auto it = std::find(m_slots.begin(), m_slots.end(), false);
    int slot;
    if (it == m_slots.end()) {
        slot = int(m_slots.size());
        m_slots.append(true);
    } else {
        slot = int(it - m_slots.begin());
        *it = true;
    }
    m_maxObjects = std::max(m_maxObjects, int(m_slots.size()));
    return slot;
}

int WmfWriter::createPen(int style, int width, QRgb color)
{
    QByteArray p = words({style, width, 0});
    putColor(p, color);
    appendRecord(CreatePenIndirect, p);
    return takeSlot();
}

int WmfWriter::createBrush(int style, QRgb color, int hatch)
{
    QByteArray p = words({style});
    putColor(p, color);
    putWord(p, hatch);
    appendRecord(CreateBrushIndirect, p);
    return takeSlot();
}

int WmfWriter::createFont(int height, int weight, bool italic, bool underline, int charset,
                          const QString &face, int escapementTenthsDegree)
{
    QByteArray p = words({height, 0, escapementTenthsDegree, escapementTenthsDegree, weight});
    p.append(char(italic ? 1 : 0));
    p.append(char(underline ? 1 : 0));
    p.append('\0');              // strikeout
    p.append(char(charset));
    p.append(QByteArray(4, '\0')); // output and clip precision, quality, pitch and family
    QByteArray name = encodeText(face, charset).left(31);
    name.append(QByteArray(32 - name.size(), '\0'));
    p.append(name);
    appendRecord(CreateFontIndirect, p);
    return takeSlot();
}

void WmfWriter::selectObject(int slot) { appendRecord(SelectObject, words({slot})); }

void WmfWriter::deleteObject(int slot)
{
    appendRecord(DeleteObject, words({slot}));
    if (slot >= 0 && slot < m_slots.size())
        m_slots[slot] = false;
}

void WmfWriter::moveTo(int x, int y) { appendRecord(MoveTo, words({y, x})); }
void WmfWriter::lineTo(int x, int y) { appendRecord(LineTo, words({y, x})); }

namespace {
QByteArray pointList(const QPolygon &points)
{
    QByteArray p;
    for (const QPoint &pt : points) {
        putWord(p, pt.x());
        putWord(p, pt.y());
    }
    return p;
}
} // namespace

void WmfWriter::polyline(const QPolygon &points)
{
    appendRecord(Polyline, words({int(points.size())}) + pointList(points));
}

void WmfWriter::polygon(const QPolygon &points)
{
    appendRecord(Polygon, words({int(points.size())}) + pointList(points));
}

void WmfWriter::polyPolygon(const QList<QPolygon> &polygons)
{
    QByteArray p = words({int(polygons.size())});
    for (const QPolygon &poly : polygons)
        putWord(p, int(poly.size()));
    for (const QPolygon &poly : polygons)
        p.append(pointList(poly));
    appendRecord(PolyPolygon, p);
}

namespace {
// Bottom, right, top, left: the order of the rectangle records.
QByteArray boxWords(const QRect &r)
{
    return words({r.bottom() + 1, r.right() + 1, r.top(), r.left()});
}
} // namespace

void WmfWriter::rectangle(const QRect &rect) { appendRecord(Rectangle, boxWords(rect)); }
void WmfWriter::ellipse(const QRect &rect) { appendRecord(Ellipse, boxWords(rect)); }

void WmfWriter::roundRect(const QRect &rect, int cornerWidth, int cornerHeight)
{
    appendRecord(RoundRect, words({cornerHeight, cornerWidth}) + boxWords(rect));
}

void WmfWriter::arc(const QRect &rect, const QPoint &start, const QPoint &end)
{
    appendRecord(Arc, words({end.y(), end.x(), start.y(), start.x()}) + boxWords(rect));
}

void WmfWriter::pie(const QRect &rect, const QPoint &start, const QPoint &end)
{
    appendRecord(Pie, words({end.y(), end.x(), start.y(), start.x()}) + boxWords(rect));
}

void WmfWriter::chord(const QRect &rect, const QPoint &start, const QPoint &end)
{
    appendRecord(Chord, words({end.y(), end.x(), start.y(), start.x()}) + boxWords(rect));
}

void WmfWriter::textOut(int x, int y, const QString &text, int charset)
{
    const QByteArray bytes = encodeText(text, charset);
    QByteArray p = words({int(bytes.size())});
    putPaddedString(p, bytes);
    p.append(words({y, x}));
    appendRecord(TextOut, p);
}

void WmfWriter::extTextOut(int x, int y, const QString &text, int charset, quint16 options,
                           const QRect &clip)
{
    const QByteArray bytes = encodeText(text, charset);
    QByteArray p = words({y, x, int(bytes.size()), options});
    constexpr quint16 opaqueOrClipped = 0x0002 | 0x0004;
    if (options & opaqueOrClipped)
        p.append(words({clip.left(), clip.top(), clip.right() + 1, clip.bottom() + 1}));
    putPaddedString(p, bytes);
    appendRecord(ExtTextOut, p);
}

void WmfWriter::stretchDib(const QRect &dest, const QImage &image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    const int w = rgb.width();
    const int h = rgb.height();
    const int stride = ((w * 24 + 31) / 32) * 4;

    QByteArray p;
    putDword(p, SrcCopy);
    p.append(words({0 /* DIB_RGB_COLORS */, h, w, 0, 0, dest.height(), dest.width(), dest.top(), dest.left()}));
    // BITMAPINFOHEADER
    putDword(p, 40);
    putDword(p, quint32(w));
    putDword(p, quint32(h));
    putWord(p, 1);
    putWord(p, 24);
    putDword(p, 0); // BI_RGB
    putDword(p, quint32(stride * h));
    putDword(p, 2835);
    putDword(p, 2835);
    putDword(p, 0);
    putDword(p, 0);
    for (int y = h - 1; y >= 0; --y) { // bottom-up rows of blue, green, red
        const uchar *line = rgb.constScanLine(y);
        QByteArray row(stride, '\0');
        for (int x = 0; x < w; ++x) {
            row[x * 3] = char(line[x * 3 + 2]);
            row[x * 3 + 1] = char(line[x * 3 + 1]);
            row[x * 3 + 2] = char(line[x * 3]);
        }
        p.append(row);
    }
    appendRecord(StretchDib, p);
}

QByteArray WmfWriter::finish() const
{
    QByteArray out;
    QByteArray placeable;
    putDword(placeable, 0x9AC6CDD7);
    putWord(placeable, 0);
    putWord(placeable, m_bounds.left());
    putWord(placeable, m_bounds.top());
    putWord(placeable, m_bounds.left() + m_bounds.width());
    putWord(placeable, m_bounds.top() + m_bounds.height());
    putWord(placeable, m_unitsPerInch);
    putDword(placeable, 0);
    quint16 checksum = 0;
    for (int i = 0; i < 20; i += 2)
        checksum ^= quint16(uchar(placeable[i]) | (uchar(placeable[i + 1]) << 8));
    putWord(placeable, checksum);
    out.append(placeable);

    constexpr quint32 eofWords = 3;
    const quint32 totalWords = 9 + quint32(m_records.size() / 2) + eofWords;
    putWord(out, 1);      // memory metafile
    putWord(out, 9);      // header words
    putWord(out, 0x0300); // Windows 3.0 records
    putDword(out, totalWords);
    putWord(out, m_maxObjects);
    putDword(out, std::max(m_maxRecordWords, eofWords));
    putWord(out, 0);
    out.append(m_records);
    putDword(out, eofWords);
    putWord(out, EndOfFile);
    return out;
}

QByteArray WmfWriter::words(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values) {
        out.append(char(v & 0xFF));
        out.append(char((v >> 8) & 0xFF));
    }
    return out;
}

} // namespace lineo
