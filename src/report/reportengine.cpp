#include "reportengine.h"

#include "reporterror.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace lineo::report {

namespace {

constexpr double PadX = 2;
constexpr double PadY = 1;
constexpr double Epsilon = 0.01;

const QString PageToken = u"[PAGE#]"_s;
const QString TotalToken = u"[TOTALPAGES]"_s;

bool truthy(const QString &text)
{
    const QString t = text.trimmed();
    return !t.isEmpty() && t != u"0"_s && t.compare(u"False"_s, Qt::CaseInsensitive) != 0;
}

} // namespace

QFont reportFont(double points, bool bold, bool italic, bool underline)
{
    QFont font(u"Arial"_s);
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QString ReportContext::text(const QString &source, const QString &field) const
{
    const ReportSource *s = this->source(source);
    return s ? s->text(field) : QString();
}

// A filled object with its position in the band and where it may be cut (content lines).
struct ReportEngine::Item
{
    PreparedObject object;
    bool splittable = false;
};

struct ReportEngine::Filled
{
    double height = 0;
    bool allowSplit = false;
    std::vector<Item> items;
};

QString ReportEngine::evaluate(const QString &memo, bool keepPageTokens) const
{
    static const QRegularExpression field(u"^\\s*([^.\"\\s]+)\\s*\\.\\s*\"([^\"]*)\"\\s*$"_s);
    QString out;
    out.reserve(memo.size());
    qsizetype pos = 0;
    while (pos < memo.size()) {
        const qsizetype open = memo.indexOf(u'[', pos);
        if (open < 0) {
            out += QStringView(memo).mid(pos);
            break;
        }
        const qsizetype close = memo.indexOf(u']', open + 1);
        if (close < 0) {
            out += QStringView(memo).mid(pos);
            break;
        }
        out += QStringView(memo).mid(pos, open - pos);
        const QString expression = memo.mid(open + 1, close - open - 1).trimmed();
        pos = close + 1;
        if (expression == u"PAGE#"_s || expression == u"TOTALPAGES"_s) {
            if (keepPageTokens)
                out += u'[' + expression + u']';
            continue;
        }
        if (expression == u"LINE#"_s) {
            out += QString::number(m_context.line());
            continue;
        }
        const QRegularExpressionMatch m = field.match(expression);
        if (m.hasMatch()) {
            const ReportSource *source = m_context.source(m.captured(1));
            if (!source)
                throw ReportError(u"В отчёте «%1» нет набора данных «%2»"_s.arg(m_template.name, m.captured(1)));
            out += source->eof() ? QString() : source->text(m.captured(2));
            continue;
        }
        if (!m_context.hasVariable(expression))
            throw ReportError(u"В отчёте «%1» нет переменной «%2»"_s.arg(m_template.name, expression));
        out += m_context.variable(expression);
    }
    return out;
}

void ReportEngine::fillObjects(const std::vector<ReportObject> &objects, double dx, double dy, Filled &out)
{
    // Objects that stretch push down what starts below them.
    struct Unit
    {
        size_t first = 0, count = 0;
        double top = 0, bottom = 0, grownBottom = 0;
    };
    std::vector<Unit> units;
    for (const ReportObject &object : objects) {
        Unit unit;
        unit.first = out.items.size();
        unit.top = object.rect.top();
        unit.bottom = object.rect.bottom();
        unit.grownBottom = unit.bottom;
        if (object.kind == ObjectKind::SubReport) {
            std::vector<Filled> bands;
            runGroups(object.subReport, &bands);
            double y = object.rect.top();
            for (Filled &band : bands) {
                for (Item &item : band.items) {
                    item.object.rect.translate(object.rect.left() + dx, y + dy);
                    out.items.push_back(std::move(item));
                }
                y += band.height;
            }
            unit.grownBottom = std::max(unit.bottom, y);
            unit.count = out.items.size() - unit.first;
            units.push_back(unit);
            continue;
        }
        FillObject filling{object, object.memo.split(u'\n'), {}};
        if (m_enterRect)
            m_enterRect(filling);
        Item item;
        PreparedObject &p = item.object;
        p.kind = object.kind;
        p.name = object.name;
        p.rect = object.rect.translated(dx, dy);
        p.font = object.font;
        p.color = object.color;
        p.fill = object.fill;
        p.align = object.align;
        p.wordWrap = object.wordWrap;
        p.frames = object.frames;
        const QString memo = filling.memo.join(u'\n');
        const double width = std::max(1.0, object.rect.width() - 2 * PadX);
        switch (object.kind) {
        case ObjectKind::CheckBox:
            p.checked = truthy(evaluate(memo, false));
            break;
        case ObjectKind::Picture:
            p.picture = filling.picture;
            break;
        case ObjectKind::RichText: {
            static const QRegularExpression field(u"^\\s*\\[\\s*([^.\"\\s]+)\\s*\\.\\s*\"([^\"]*)\"\\s*\\]\\s*$"_s);
            const QRegularExpressionMatch m = field.match(memo);
            QVariant value;
            if (m.hasMatch()) {
                const ReportSource *source = m_context.source(m.captured(1));
                if (!source)
                    throw ReportError(u"В отчёте «%1» нет набора данных «%2»"_s.arg(m_template.name, m.captured(1)));
                value = source->eof() ? QVariant() : source->value(m.captured(2));
            } else {
                value = evaluate(memo, false);
            }
            p.content = layoutRichText(value, object.font, width);
            break;
        }
        case ObjectKind::Text: {
            const QString text = evaluate(memo, true);
            if (text.contains(PageToken) || text.contains(TotalToken))
                p.deferred = text;
            QString shown = p.deferred.isEmpty() ? text : QString(text).replace(PageToken, u"999"_s).replace(TotalToken, u"999"_s);
            p.content = layoutPlainText(shown, object.font, width, object.align, object.wordWrap);
            break;
        }
        case ObjectKind::SubReport:
            break;
        }
        if (p.content) {
            p.lineCount = int(p.content->lines.size());
            const double needed = p.content->height() + 2 * PadY;
            if (object.stretch && needed > p.rect.height()) {
                p.rect.setHeight(needed);
                unit.grownBottom = unit.top + needed;
            } else {
                // A fixed box shows the lines that fit whole, at least the first.
                while (p.lineCount > 1 && p.content->lines[size_t(p.lineCount - 1)].bottom + 2 * PadY > p.rect.height() + Epsilon)
                    --p.lineCount;
                const double shown = p.content->lines.empty() ? 0 : p.content->lines[size_t(p.lineCount - 1)].bottom + 2 * PadY;
                if (object.align & Qt::AlignVCenter)
                    p.offsetY = std::max(0.0, (p.rect.height() - shown) / 2);
                else if (object.align & Qt::AlignBottom)
                    p.offsetY = std::max(0.0, p.rect.height() - shown);
            }
            item.splittable = object.stretch;
        }
        out.items.push_back(std::move(item));
        unit.count = 1;
        units.push_back(unit);
    }
    // Shifts cascade from the top.
    std::vector<size_t> order(units.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return units[a].top < units[b].top; });
    std::vector<double> shift(units.size(), 0);
    for (size_t k = 0; k < order.size(); ++k) {
        const Unit &u = units[order[k]];
        double s = 0;
        for (size_t j = 0; j < k; ++j) {
            const Unit &above = units[order[j]];
            if (above.bottom <= u.top + Epsilon)
                s = std::max(s, shift[order[j]] + above.grownBottom - above.bottom);
        }
        shift[order[k]] = s;
        for (size_t i = u.first; i < u.first + u.count; ++i)
            out.items[i].object.rect.translate(0, s);
        out.height = std::max(out.height, u.grownBottom + s + dy);
    }
}

ReportEngine::Filled ReportEngine::fill(const Band &band)
{
    if (band.beforePrint)
        band.beforePrint(m_context);
    Filled out;
    out.allowSplit = band.allowSplit;
    fillObjects(band.objects, 0, 0, out);
    out.height = std::max(out.height, band.height);
    if (band.equalHeights)
        for (Item &item : out.items)
            item.object.rect.setBottom(std::max(item.object.rect.bottom(), out.height));
    return out;
}

void ReportEngine::emitBand(const Band &band, std::vector<Filled> *into)
{
    Filled filled = fill(band);
    if (into)
        into->push_back(std::move(filled));
    else
        place(std::move(filled));
}

void ReportEngine::runGroups(const std::vector<ReportGroup> &groups, std::vector<Filled> *into)
{
    for (const ReportGroup &group : groups)
        runGroup(group, into);
}

void ReportEngine::runGroup(const ReportGroup &group, std::vector<Filled> *into)
{
    if (group.source.isEmpty()) {
        if (group.header)
            emitBand(*group.header, into);
        m_context.m_lines.push_back(1);
        if (group.data)
            emitBand(*group.data, into);
        runGroups(group.details, into);
        m_context.m_lines.pop_back();
        if (group.footer)
            emitBand(*group.footer, into);
        return;
    }
    ReportSource *source = m_context.source(group.source);
    if (!source)
        throw ReportError(u"В отчёте «%1» нет набора данных «%2»"_s.arg(m_template.name, group.source));
    source->first();
    const bool rows = !source->eof();
    if (!rows && !group.headerWithoutRows)
        return;
    if (group.header)
        emitBand(*group.header, into);
    m_context.m_lines.push_back(0);
    for (; !source->eof(); source->next()) {
        ++m_context.m_lines.back();
        if (group.data)
            emitBand(*group.data, into);
        runGroups(group.details, into);
    }
    m_context.m_lines.pop_back();
    if (group.footer)
        emitBand(*group.footer, into);
}

double ReportEngine::bodyBottom() const
{
    double footer = 0;
    if (m_template.pageFooter)
        footer = m_template.pageFooter->height;
    return m_template.pageSize.height() - m_template.marginBottom - footer;
}

void ReportEngine::startPage()
{
    m_out.pages.emplace_back();
    m_pageOpen = true;
    m_cursor = m_template.marginTop;
    m_pageFresh = true;
    if (m_template.pageHeader) {
        Filled header = fill(*m_template.pageHeader);
        PreparedPage &page = m_out.pages.back();
        for (Item &item : header.items) {
            item.object.rect.translate(m_template.marginLeft, m_cursor);
            item.object.band = page.bandCount;
            page.objects.push_back(std::move(item.object));
        }
        ++page.bandCount;
        m_cursor += header.height;
    }
}

void ReportEngine::finishPage()
{
    if (!m_pageOpen)
        return;
    if (m_template.pageFooter) {
        Filled footer = fill(*m_template.pageFooter);
        PreparedPage &page = m_out.pages.back();
        const double top = bodyBottom();
        for (Item &item : footer.items) {
            item.object.rect.translate(m_template.marginLeft, top);
            item.object.band = page.bandCount;
            page.objects.push_back(std::move(item.object));
        }
        ++page.bandCount;
    }
    m_pageOpen = false;
}

void ReportEngine::place(Filled band)
{
    for (;;) {
        if (!m_pageOpen)
            startPage();
        const double room = bodyBottom() - m_cursor;
        const double bodyHeight = bodyBottom() - m_template.marginTop -
                                  (m_template.pageHeader ? m_template.pageHeader->height : 0);
        if (band.height <= room + Epsilon) {
            PreparedPage &page = m_out.pages.back();
            for (Item &item : band.items) {
                item.object.rect.translate(m_template.marginLeft, m_cursor);
                item.object.band = page.bandCount;
                page.objects.push_back(std::move(item.object));
            }
            ++page.bandCount;
            m_cursor += band.height;
            m_pageFresh = false;
            return;
        }
        if (!m_pageFresh && !band.allowSplit && band.height <= bodyHeight + Epsilon) {
            finishPage();
            continue;
        }
        // Cut the band at the last place above `room` that cuts no object that cannot be cut.
        double cut = room;
        for (bool moved = true; moved;) {
            moved = false;
            for (const Item &item : band.items) {
                const QRectF &r = item.object.rect;
                if (!item.splittable && r.top() < cut - Epsilon && r.bottom() > cut + Epsilon) {
                    cut = r.top();
                    moved = true;
                }
            }
        }
        if (cut <= Epsilon) {
            if (!m_pageFresh) {
                finishPage();
                continue;
            }
            cut = room;   // an object taller than a page: cut through it
        }
        Filled rest;
        rest.allowSplit = band.allowSplit;
        PreparedPage &page = m_out.pages.back();
        for (Item &item : band.items) {
            PreparedObject &o = item.object;
            const QRectF r = o.rect;
            if (r.bottom() <= cut + Epsilon) {
                o.rect.translate(m_template.marginLeft, m_cursor);
                o.band = page.bandCount;
                page.objects.push_back(o);
                continue;
            }
            if (r.top() >= cut - Epsilon) {
                item.object.rect.translate(0, -cut);
                rest.items.push_back(std::move(item));
                continue;
            }
            // A text across the cut: the lines that fit stay, the others continue on the next page.
            int keep = 0;
            if (o.content) {
                const double top = o.contentTop();
                while (keep < o.lineCount &&
                       r.top() + PadY + o.content->lines[size_t(o.firstLine + keep)].bottom - top <= cut + Epsilon)
                    ++keep;
            }
            if (keep == 0 && m_pageFresh && r.top() <= Epsilon && !o.content) {
                // A picture or box taller than a page: shown cut.
                PreparedObject part = o;
                part.rect.setBottom(cut);
                part.rect.translate(m_template.marginLeft, m_cursor);
                part.band = page.bandCount;
                page.objects.push_back(std::move(part));
                continue;
            }
            if (keep == 0 && m_pageFresh && r.top() <= Epsilon)
                keep = 1;   // not even one line fits a page: show it cut
            Item next = item;
            if (keep > 0) {
                PreparedObject part = o;
                part.lineCount = keep;
                part.rect.setBottom(std::min(cut, r.top() + PadY * 2 + o.content->lines[size_t(o.firstLine + keep - 1)].bottom - o.contentTop()));
                part.rect.translate(m_template.marginLeft, m_cursor);
                part.band = page.bandCount;
                page.objects.push_back(std::move(part));
            }
            next.object.firstLine = o.firstLine + keep;
            next.object.lineCount = o.lineCount - keep;
            const double remaining = next.object.content ? o.content->height() - next.object.contentTop() : r.height();
            next.object.rect = QRectF(r.left(), 0, r.width(), std::max(0.0, remaining) + 2 * PadY);
            if (next.object.lineCount > 0 || keep == 0)
                rest.items.push_back(std::move(next));
        }
        ++page.bandCount;
        double height = band.height - cut;
        for (const Item &item : rest.items)
            height = std::max(height, item.object.rect.bottom());
        rest.height = height;
        band = std::move(rest);
        finishPage();
        if (band.items.empty())
            return;
    }
}

void ReportEngine::finishPageTokens()
{
    const QString total = QString::number(m_out.pageCount());
    for (int p = 0; p < m_out.pageCount(); ++p) {
        for (PreparedObject &o : m_out.pages[size_t(p)].objects) {
            if (o.deferred.isEmpty())
                continue;
            QString text = o.deferred;
            text.replace(PageToken, QString::number(p + 1)).replace(TotalToken, total);
            o.deferred.clear();
            o.content = layoutPlainText(text, o.font, std::max(1.0, o.rect.width() - 2 * PadX), o.align, o.wordWrap);
            o.firstLine = 0;
            o.lineCount = int(o.content->lines.size());
        }
    }
}

PreparedReport ReportEngine::prepare()
{
    m_out = PreparedReport();
    m_out.name = m_template.name;
    m_out.pageSize = m_template.pageSize;
    m_pageOpen = false;
    m_context.m_lines.clear();
    // The first pass lays out the pages; the second fills the page numbers and the count.
    startPage();
    runGroups(m_template.groups, nullptr);
    finishPage();
    finishPageTokens();
    return std::move(m_out);
}

} // namespace lineo::report
