#pragma once
// Plays a placeable Windows metafile on a QPainter: the 22-byte placeable header (key
// D7 CD C6 9A, bounding box, units per inch, checksum), the metafile header, then the
// records. The records such pictures use are drawn (coordinate mapping, pens, brushes,
// fonts with their character set, lines, shapes, text, stretched bitmaps, saved states);
// any other record is skipped. Bounded on any input: object tables, polygon point counts,
// bitmaps and text lengths are checked against the record that carries them, and the
// raster work of each fill, stroke, glyph run and bitmap is estimated before it is drawn:
// one play() spends at most FillBudget of it, a shape that does not fit is skipped and the
// rest of the picture still drawn.

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>

#include <memory>

class QPainter;

namespace lineo {

class WmfPlayer
{
public:
    WmfPlayer();
    ~WmfPlayer();
    WmfPlayer(const WmfPlayer &other);
    WmfPlayer &operator=(const WmfPlayer &other);

    // Estimated raster work one play() may spend, in units of about a nanosecond of a
    // current desktop's painting: some 70 ms at any target size. The costliest coat of arms
    // of the shipped database needs 57 million at 4096 pixels high.
    static constexpr qint64 FillBudget = 70'000'000;

    // What one play() did.
    struct PlayStats
    {
        int skipped = 0;        // shapes, texts and bitmaps left out for the fill budget
        qint64 fillWork = 0;    // raster work spent: what was drawn, and weighing the rest
        bool workEnded = false; // the point and record budget ended the records early
    };

    // True for bytes that start with the placeable key.
    static bool isPlaceable(const QByteArray &bytes);

    // Parses the headers and splits the records. False, with a reason in *error, when the
    // bytes are no placeable metafile, the headers are truncated or the bounding box is
    // empty; the player is then null. A damaged record ends the list: the records before it
    // still play.
    bool load(const QByteArray &bytes, QString *error = nullptr);
    bool isNull() const;

    // The placeable header's bounding box (logical units) and units per inch.
    QRect bounds() const;
    int unitsPerInch() const;

    // The picture's size at a resolution, from the bounding box and units per inch; each
    // side at least 1 and at most 4096 pixels (proportions kept).
    QSize sizeAt(double dpi = 96.0) const;

    // Draws the picture so that the bounding box fills target. The painter's state is
    // restored afterwards.
    PlayStats play(QPainter &painter, const QRectF &target) const;

    // The picture rendered on a transparent ARGB32 image of the given size (sizeAt() when
    // the size is empty). A null image when the player is null.
    QImage toImage(const QSize &size = {}, PlayStats *stats = nullptr) const;

private:
    struct Data;
    std::shared_ptr<const Data> m_data;
};

} // namespace lineo
