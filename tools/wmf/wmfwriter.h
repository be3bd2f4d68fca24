#pragma once
// Writes placeable Windows metafiles record by record, as drawing programs of the time
// stored them: the 22-byte placeable header, the metafile header (object count and the
// largest record filled in by finish()), the records, and the end record. Used to make
// the coats of arms of the sample database and the fixtures of the tests.

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QPolygon>
#include <QRect>
#include <QRgb>
#include <QString>
#include <QtGlobal>

#include <initializer_list>

class QImage;

namespace lineo {

class WmfWriter
{
public:
    // Record function numbers (the low byte is the function, the high byte the number of
    // parameter words of the fixed part).
    enum Function : quint16 {
        SaveDC = 0x001E, RestoreDC = 0x0127, SetBkColor = 0x0201, SetBkMode = 0x0102,
        SetMapMode = 0x0103, SetRop2 = 0x0104, SetPolyFillMode = 0x0106, SetTextColor = 0x0209,
        SetTextAlign = 0x012E, SetWindowOrg = 0x020B, SetWindowExt = 0x020C,
        SetViewportOrg = 0x020D, SetViewportExt = 0x020E, MoveTo = 0x0214, LineTo = 0x0213,
        Polyline = 0x0325, Polygon = 0x0324, PolyPolygon = 0x0538, Rectangle = 0x041B,
        RoundRect = 0x061C, Ellipse = 0x0418, Arc = 0x0817, Pie = 0x081A, Chord = 0x0830,
        TextOut = 0x0521, ExtTextOut = 0x0A32, SelectObject = 0x012D, DeleteObject = 0x01F0,
        CreatePenIndirect = 0x02FA, CreateBrushIndirect = 0x02FC, CreateFontIndirect = 0x02FB,
        StretchDib = 0x0F43, Escape = 0x0626, EndOfFile = 0x0000,
    };
    enum PenStyle { PenSolid = 0, PenDash = 1, PenDot = 2, PenDashDot = 3, PenDashDotDot = 4, PenNull = 5 };
    enum BrushStyle { BrushSolid = 0, BrushNull = 1, BrushHatched = 2 };
    enum MapMode { MapText = 1, MapAnisotropic = 8 };
    enum BkMode { Transparent = 1, Opaque = 2 };
    enum FillMode { Alternate = 1, Winding = 2 };
    // Text alignment flags.
    enum Align : quint16 { AlignLeft = 0, AlignUpdateCp = 1, AlignRight = 2, AlignCenter = 6,
                           AlignTop = 0, AlignBottom = 8, AlignBaseline = 24 };
    enum Charset { AnsiCharset = 0, RussianCharset = 204 };

    // bounds: the picture's box in logical units; unitsPerInch: the placeable header's
    // resolution (1440 twips per inch by default).
    explicit WmfWriter(const QRect &bounds, int unitsPerInch = 1440);

    void setWindowOrg(int x, int y);
    void setWindowExt(int width, int height);
    void setViewportOrg(int x, int y);
    void setViewportExt(int width, int height);
    void setMapMode(int mode);
    void setBkColor(QRgb color);
    void setBkMode(int mode);
    void setTextColor(QRgb color);
    void setTextAlign(quint16 align);
    void setPolyFillMode(int mode);
    void saveDC();
    void restoreDC(int relative = -1);

    // Object creation returns the slot the object takes: the lowest free slot, as GDI
    // assigns them (a deleted object frees its slot).
    int createPen(int style, int width, QRgb color);
    int createBrush(int style, QRgb color, int hatch = 0);
    // height in logical units (negative: character height), weight 400 normal / 700 bold.
    int createFont(int height, int weight, bool italic, bool underline, int charset,
                   const QString &face, int escapementTenthsDegree = 0);
    void selectObject(int slot);
    void deleteObject(int slot);

    void moveTo(int x, int y);
    void lineTo(int x, int y);
    void polyline(const QPolygon &points);
    void polygon(const QPolygon &points);
    void polyPolygon(const QList<QPolygon> &polygons);
    void rectangle(const QRect &rect);     // left, top, right, bottom = rect's edges + 1
    void roundRect(const QRect &rect, int cornerWidth, int cornerHeight);
    void ellipse(const QRect &rect);
    void arc(const QRect &rect, const QPoint &start, const QPoint &end);
    void pie(const QRect &rect, const QPoint &start, const QPoint &end);
    void chord(const QRect &rect, const QPoint &start, const QPoint &end);
    // Text in the code page of the charset of the selected font (given here, since the
    // writer does not track the selection).
    void textOut(int x, int y, const QString &text, int charset = RussianCharset);
    void extTextOut(int x, int y, const QString &text, int charset = RussianCharset,
                    quint16 options = 0, const QRect &clip = {});
    // The image as a 24-bit bottom-up DIB stretched into dest, copied (SRCCOPY).
    void stretchDib(const QRect &dest, const QImage &image);

    // Any record: the function and its parameter words, for records the writer has no call
    // for and for damaged fixtures. Records that create an object take a slot (and
    // DeleteObject frees one), as the calls above do.
    void record(quint16 function, const QByteArray &parameters);
    // Parameter words for record(): each value as a 16-bit little-endian word.
    static QByteArray words(std::initializer_list<int> values);

    // The whole file. The writer can go on afterwards; finish() again gives the longer file.
    QByteArray finish() const;

private:
    void appendRecord(quint16 function, const QByteArray &parameters);
    int takeSlot();
    QRect m_bounds;
    int m_unitsPerInch;
    QByteArray m_records;
    QList<bool> m_slots;
    int m_maxObjects = 0;
    quint32 m_maxRecordWords = 0;
};

} // namespace lineo
