#include "familyscheme.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace lineo::mksample {

namespace {

const QColor Paper(0xF7, 0xF3, 0xEA);
const QColor Ink(0x2E, 0x2A, 0x24);
const QColor Line(0x8A, 0x7F, 0x6A);
const QColor BoxFill(0xFF, 0xFD, 0xF8);
const QColor MaleEdge(0x3B, 0x5B, 0x8C);
const QColor FemaleEdge(0x9C, 0x3D, 0x54);

QFont schemeFont(int pixels, bool bold = false)
{
    QFont f(u"DejaVu Sans"_s);
    f.setPixelSize(pixels);
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

class Scheme
{
public:
    Scheme(const SampleModel &model, QPainter &painter) : m_model(model), m_painter(painter) {}

    // A person's box: name lines, then the life years; texts shortened to the width.
    void box(const QRect &r, int person, int pixels, bool central = false)
    {
        const PersonEntry &e = m_model.persons[size_t(person)];
        // A long name in a narrow box: a smaller letter before cutting it off.
        while (pixels > 8 && QFontMetrics(schemeFont(pixels, central)).horizontalAdvance(e.name) > r.width() - 6)
            --pixels;
        m_painter.setPen(QPen(e.sex == 2 ? FemaleEdge : MaleEdge, central ? 2.5 : 1.2));
        m_painter.setBrush(central ? QColor(0xFB, 0xF1, 0xD6) : BoxFill);
        m_painter.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        QStringList lines;
        QString name = e.name.isEmpty() ? u"(имя неизвестно)"_s : e.name;
        if (central) {
            lines << name;
            if (!e.patronymic.isEmpty())
                lines << e.patronymic;
        } else if (!e.patronymic.isEmpty()) {
            // On one line when it fits, else the patronymic below the name; in a box too
            // narrow for it (a row of many children, who share it anyway) it is left out
            // rather than cut off.
            const QFontMetrics fm(schemeFont(pixels));
            const QString joined = name + u' ' + e.patronymic;
            if (fm.horizontalAdvance(joined) <= r.width() - 6)
                lines << joined;
            else if (fm.horizontalAdvance(e.patronymic) <= r.width() - 6)
                lines << name << e.patronymic;
            else
                lines << name;
        } else {
            lines << name;
        }
        if (central && !e.surname.isEmpty())
            lines << e.surname;
        if (!e.nick.isEmpty())
            lines << e.nick;
        else if (!central && !e.surname.isEmpty())
            lines << e.surname;
        const QFont nameFont = schemeFont(pixels, central);
        const QFont yearFont = schemeFont(qMax(8, pixels - 1));
        QString years = e.lifeYears();
        if (QFontMetrics(yearFont).horizontalAdvance(years) > r.width() - 6)
            years.replace(u" – "_s, u"–"_s);
        const int room = r.height() - 4;
        const int nameHeight = QFontMetrics(nameFont).height();
        const int yearHeight = years.isEmpty() ? 0 : QFontMetrics(yearFont).height();
        while (!lines.isEmpty() && int(lines.size()) * nameHeight + yearHeight > room && lines.size() > 1)
            lines.removeLast();
        const int total = int(lines.size()) * nameHeight + yearHeight;
        int y = r.top() + (r.height() - total) / 2;
        m_painter.setPen(Ink);
        m_painter.setFont(nameFont);
        const QFontMetrics nm(nameFont);
        for (const QString &l : lines) {
            m_painter.drawText(QRect(r.left() + 3, y, r.width() - 6, nameHeight), Qt::AlignCenter,
                               nm.elidedText(l, Qt::ElideRight, r.width() - 6));
            y += nameHeight;
        }
        if (!years.isEmpty()) {
            m_painter.setFont(yearFont);
            m_painter.setPen(QColor(0x5A, 0x52, 0x46));
            m_painter.drawText(QRect(r.left() + 3, y, r.width() - 6, yearHeight), Qt::AlignCenter,
                               QFontMetrics(yearFont).elidedText(years, Qt::ElideRight, r.width() - 6));
        }
    }

    void more(const QRect &r, int count, int pixels)
    {
        m_painter.setPen(Ink);
        m_painter.setFont(schemeFont(pixels));
        m_painter.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, u"и ещё %1"_s.arg(count));
    }

    void line(QPoint a, QPoint b)
    {
        m_painter.setPen(QPen(Line, 1.4));
        m_painter.drawLine(a, b);
    }

private:
    const SampleModel &m_model;
    QPainter &m_painter;
};

} // namespace

QString FamilyScheme::caption()
{
    return u"Схема: родители, супруги и дети (составлена по данным справочника)"_s;
}

QImage FamilyScheme::image(const SampleModel &model, int person)
{
    QImage image(Width, Height, QImage::Format_RGB32);
    image.fill(Paper);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    Scheme s(model, p);
    const PersonEntry &e = model.persons[size_t(person)];

    // Narrower than the gap between the spouse columns, so that the lines to them show.
    const QRect centre(Width / 2 - 84, 112, 168, 84);

    // Parents above.
    const int parentTop = 14, parentHeight = 46;
    if (e.father >= 0 || e.mother >= 0) {
        const int bus = parentTop + parentHeight + 22;
        const QRect father(Width / 2 - 200, parentTop, 180, parentHeight);
        const QRect mother(Width / 2 + 20, parentTop, 180, parentHeight);
        for (const auto &[index, r] : {std::pair{e.father, father}, std::pair{e.mother, mother}}) {
            if (index < 0)
                continue;
            s.line({r.center().x(), r.bottom()}, {r.center().x(), bus});
            s.line({r.center().x(), bus}, {Width / 2, bus});
            s.box(r, index, 11);
        }
        s.line({Width / 2, bus}, {Width / 2, centre.top()});
    }

    // Spouses beside, alternating right and left, three a side.
    std::vector<int> spouses;
    for (const MarriageEntry &m : model.marriages) {
        if (m.own == person && m.spouse >= 0)
            spouses.push_back(m.spouse);
        else if (m.spouse == person && m.own >= 0)
            spouses.push_back(m.own);
    }
    const int sideWidth = 136, spouseHeight = 38, gap = 6, perSide = 3;
    const int shownSpouses = int(std::min<size_t>(spouses.size(), 2 * perSide));
    for (int i = 0; i < shownSpouses; ++i) {
        const bool right = i % 2 == 0;
        const int row = i / 2;
        const int onSide = right ? (shownSpouses + 1) / 2 : shownSpouses / 2;
        const int sideTop = centre.center().y() - (onSide * spouseHeight + (onSide - 1) * gap) / 2;
        const int x = right ? Width - 8 - sideWidth : 8;
        const QRect r(x, sideTop + row * (spouseHeight + gap), sideWidth, spouseHeight);
        const int edge = right ? centre.right() : centre.left();
        const int boxEdge = right ? r.left() : r.right();
        const int elbow = (edge + boxEdge) / 2;
        s.line({edge, centre.center().y()}, {elbow, centre.center().y()});
        s.line({elbow, centre.center().y()}, {elbow, r.center().y()});
        s.line({elbow, r.center().y()}, {boxEdge, r.center().y()});
        s.box(r, spouses[size_t(i)], 10);
    }
    if (spouses.size() > size_t(shownSpouses))
        s.more(QRect(Width - 8 - sideWidth, centre.center().y() + (perSide * (spouseHeight + gap)) / 2, sideWidth, 14),
               int(spouses.size()) - shownSpouses, 10);

    // Children below: one row up to six, two rows up to sixteen.
    const std::vector<int> &children = e.children;
    const int shownChildren = int(std::min<size_t>(children.size(), 16));
    if (shownChildren > 0) {
        const int rows = shownChildren > 6 ? 2 : 1;
        const int perRow = (shownChildren + rows - 1) / rows;
        const int gap = 5, margin = 8;
        const int boxWidth = qMin(150, (Width - 2 * margin - (perRow - 1) * gap) / perRow);
        const int childHeight = rows == 1 ? 50 : 40;
        const int top = 248;
        const int bus = top - 16;
        s.line({Width / 2, centre.bottom()}, {Width / 2, bus});
        const int rowWidth = perRow * boxWidth + (perRow - 1) * gap;
        const int left = (Width - rowWidth) / 2;
        s.line({left + boxWidth / 2, bus}, {left + rowWidth - boxWidth / 2, bus});
        for (int i = 0; i < shownChildren; ++i) {
            const int row = i / perRow, col = i % perRow;
            const QRect r(left + col * (boxWidth + gap), top + row * (childHeight + 6), boxWidth, childHeight);
            if (row == 0)
                s.line({r.center().x(), bus}, {r.center().x(), r.top()});
            s.box(r, children[size_t(i)], perRow > 8 ? 8 : perRow > 5 ? 9 : 10);
        }
        if (children.size() > size_t(shownChildren))
            s.more(QRect(8, Height - 15, 160, 14), int(children.size()) - shownChildren, 9);
    }
    s.box(centre, person, 12, true);

    p.setPen(QColor(0x7A, 0x70, 0x60));
    p.setFont(schemeFont(9));
    p.drawText(QRect(0, Height - 15, Width - 6, 14), Qt::AlignRight | Qt::AlignVCenter,
               u"Схема по данным справочника"_s);
    p.end();
    return image;
}

QByteArray FamilyScheme::jpeg(const SampleModel &model, int person)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image(model, person).save(&buffer, "JPEG", 80);
    return bytes;
}

} // namespace lineo::mksample
