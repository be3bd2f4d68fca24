#include "reportexport.h"

#include "reporterror.h"

#include "db/richtext/rtfwriter.h"

#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <cmath>

using namespace Qt::StringLiterals;

namespace lineo::report {

namespace {

struct FormatInfo
{
    ExportFormat format;
    QString filter;
    QStringList endings;
};

const std::vector<FormatInfo> &formats()
{
    static const std::vector<FormatInfo> list = {
        {ExportFormat::Pdf, u"Документ PDF (*.pdf)"_s, {u"pdf"_s}},
        {ExportFormat::Html, u"Страница HTML (*.html *.htm)"_s, {u"html"_s, u"htm"_s}},
        {ExportFormat::Text, u"Текст (*.txt)"_s, {u"txt"_s}},
        {ExportFormat::Rtf, u"Документ RTF (*.rtf)"_s, {u"rtf"_s}},
        {ExportFormat::Csv, u"Таблица CSV (*.csv)"_s, {u"csv"_s}},
    };
    return list;
}

QString htmlEscaped(const QString &text)
{
    return text.toHtmlEscaped();
}

QString cssColor(const QColor &c)
{
    return c.name(QColor::HexRgb);
}

QString number(double v)
{
    return QString::number(std::round(v * 100) / 100, 'f', 2);
}

QByteArray pngOf(const Picture &picture, const QSizeF &box)
{
    const QSizeF fitted = QSizeF(picture.size()).scaled(box * 2, Qt::KeepAspectRatio);
    const QImage image = picture.toImage(fitted.toSize().expandedTo(QSize(1, 1)));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

void writeFile(const QString &fileName, const QByteArray &bytes)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw ReportError(u"Не удалось записать файл %1: %2"_s.arg(fileName, file.errorString()));
}

} // namespace

std::optional<ExportFormat> exportFormatOf(const QString &fileName)
{
    const QString suffix = fileName.section(u'.', -1).toLower();
    if (!fileName.contains(u'.'))
        return std::nullopt;
    for (const FormatInfo &f : formats())
        if (f.endings.contains(suffix))
            return f.format;
    return std::nullopt;
}

QStringList exportFilters()
{
    QStringList out;
    for (const FormatInfo &f : formats())
        out << f.filter;
    return out;
}

std::optional<ExportFormat> exportFormatOfFilter(const QString &filter)
{
    for (const FormatInfo &f : formats())
        if (f.filter == filter)
            return f.format;
    return std::nullopt;
}

QString toText(const PreparedReport &report)
{
    QString out;
    for (int p = 0; p < report.pageCount(); ++p) {
        if (p > 0)
            out += u"\f\n"_s;
        std::vector<int> bands;
        const auto rows = readingRows(report.pages[size_t(p)], &bands);
        int lastBand = -1;
        for (size_t r = 0; r < rows.size(); ++r) {
            QStringList texts;
            for (const PreparedObject *o : rows[r]) {
                QString t = o->text();
                if (rows[r].size() > 1)
                    t.replace(u'\n', u' ');   // a cell of a row stays on its line
                if (!t.isEmpty())
                    texts << t;
            }
            if (texts.isEmpty())
                continue;
            if (lastBand >= 0 && bands[r] != lastBand)
                out += u'\n';
            lastBand = bands[r];
            out += texts.join(u'\t') + u'\n';
        }
    }
    return out;
}

QString toHtml(const PreparedReport &report)
{
    QString out = u"<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\">\n<title>"_s +
                  htmlEscaped(report.name) +
                  u"</title>\n<style>\nbody{background:#808080;margin:0;padding:8px}\n"
                  ".page{position:relative;background:#fff;margin:0 auto 8px auto;overflow:hidden}\n"
                  ".o{position:absolute;box-sizing:border-box;padding:1px 2px;overflow:hidden;white-space:pre-wrap;"
                  "font-family:Arial,'Liberation Sans',sans-serif;line-height:1.15}\n"
                  ".o img{width:100%;height:100%;object-fit:contain}\n</style>\n</head>\n<body>\n"_s;
    for (int p = 0; p < report.pageCount(); ++p) {
        out += u"<div class=\"page\" style=\"width:%1px;height:%2px\">\n"_s.arg(number(report.pageSize.width()),
                                                                                number(report.pageSize.height()));
        for (const PreparedObject &o : report.pages[size_t(p)].objects) {
            QString style = u"left:%1px;top:%2px;width:%3px;height:%4px;"_s.arg(number(o.rect.left()), number(o.rect.top()),
                                                                                  number(o.rect.width()), number(o.rect.height()));
            style += u"font-size:%1pt;color:%2;"_s.arg(number(o.font.pointSizeF()), cssColor(o.color));
            if (o.font.bold())
                style += u"font-weight:bold;"_s;
            if (o.font.italic())
                style += u"font-style:italic;"_s;
            if (o.font.underline())
                style += u"text-decoration:underline;"_s;
            if (o.align & Qt::AlignRight)
                style += u"text-align:right;"_s;
            else if (o.align & Qt::AlignHCenter)
                style += u"text-align:center;"_s;
            if (o.offsetY > 0)
                style += u"padding-top:%1px;"_s.arg(number(o.offsetY + 1));
            if (o.fill.isValid())
                style += u"background:%1;"_s.arg(cssColor(o.fill));
            const char *sides[] = {"left", "top", "right", "bottom"};
            for (int s = 0; s < 4; ++s)
                if (o.frames & (1u << s))
                    style += u"border-%1:1px solid #000;"_s.arg(QLatin1StringView(sides[s]));
            QString body;
            if (o.kind == ObjectKind::Picture) {
                if (!o.picture.isNull())
                    body = u"<img alt=\"\" src=\"data:image/png;base64,"_s +
                           QString::fromLatin1(pngOf(o.picture, o.rect.size()).toBase64()) + u"\">"_s;
            } else if (o.kind == ObjectKind::CheckBox) {
                body = o.checked ? u"\u2611"_s : u"\u2610"_s;
                style += u"text-align:center;"_s;
            } else {
                body = htmlEscaped(o.text());
            }
            out += u"<div class=\"o\" style=\"%1\">%2</div>\n"_s.arg(style, body);
        }
        out += u"</div>\n"_s;
    }
    out += u"</body>\n</html>\n"_s;
    return out;
}

QByteArray toRtf(const PreparedReport &report)
{
    QList<QColor> colors;
    const auto colorIndex = [&](const QColor &c) {
        qsizetype i = colors.indexOf(c);
        if (i < 0) {
            colors.push_back(c);
            i = colors.size() - 1;
        }
        return int(i + 1);
    };
    QByteArray body;
    for (int p = 0; p < report.pageCount(); ++p) {
        if (p > 0)
            body += "\\page\n";
        std::vector<int> bands;
        const auto rows = readingRows(report.pages[size_t(p)], &bands);
        int lastBand = -1;
        for (size_t r = 0; r < rows.size(); ++r) {
            QByteArray line, pictures;
            bool any = false;
            for (const PreparedObject *o : rows[r]) {
                if (o->kind == ObjectKind::Picture) {
                    // A picture is a paragraph of its own, before the texts of its row.
                    if (o->picture.isNull())
                        continue;
                    const QByteArray png = pngOf(o->picture, o->rect.size());
                    const QImage image = QImage::fromData(png);
                    const int twipsW = int(o->rect.width() * 15), twipsH = int(o->rect.height() * 15);
                    const QSizeF goal = QSizeF(image.size()).scaled(QSizeF(twipsW, twipsH), Qt::KeepAspectRatio);
                    pictures += "{\\pict\\pngblip\\picw" + QByteArray::number(image.width()) + "\\pich" +
                                QByteArray::number(image.height()) + "\\picwgoal" + QByteArray::number(int(goal.width())) +
                                "\\pichgoal" + QByteArray::number(int(goal.height())) + "\n" + png.toHex() + "}\\par\n";
                    continue;
                }
                const QString text = o->text();
                if (text.isEmpty())
                    continue;
                QByteArray run = "{";
                if (o->font.bold())
                    run += "\\b";
                if (o->font.italic())
                    run += "\\i";
                if (o->font.underline())
                    run += "\\ul";
                run += "\\cf" + QByteArray::number(colorIndex(o->color)) + "\\fs" +
                       QByteArray::number(int(std::lround(o->font.pointSizeF() * 2))) + " ";
                QByteArray escaped = RtfWriter::escape(text);
                escaped.replace("\n", "\\line ");
                run += escaped + "}";
                line += QByteArray(any ? "\\tab " : "") + run;
                any = true;
            }
            if (!any && pictures.isEmpty())
                continue;
            if (lastBand >= 0 && bands[r] != lastBand)
                body += "\\par\n";
            lastBand = bands[r];
            body += pictures;
            if (any)
                body += line + "\\par\n";
        }
    }
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset204 Arial;}}\n{\\colortbl;";
    for (const QColor &c : colors)
        out += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) + "\\blue" +
               QByteArray::number(c.blue()) + ";";
    out += "}\n\\paperw11906\\paperh16838\\margl850\\margr850\\margt850\\margb850\n\\pard\\f0\\fs20\n";
    out += body + "}\n";
    return out;
}

QByteArray toCsv(const PreparedReport &report)
{
    QString out;
    for (int p = 0; p < report.pageCount(); ++p) {
        for (const auto &row : readingRows(report.pages[size_t(p)])) {
            QStringList fields;
            bool any = false;
            for (const PreparedObject *o : row) {
                if (o->kind == ObjectKind::Picture)
                    continue;
                QString t = o->text();
                any = any || !t.isEmpty();
                if (t.contains(u';') || t.contains(u'"') || t.contains(u'\n'))
                    t = u'"' + t.replace(u'"', u"\"\""_s) + u'"';
                fields << t;
            }
            if (any)
                out += fields.join(u';') + u"\r\n"_s;
        }
    }
    return "\xEF\xBB\xBF" + out.toUtf8();
}

void writePdf(const PreparedReport &report, const QString &fileName)
{
    QFile probe(fileName);
    QPdfWriter writer(fileName);
    writer.setTitle(report.name);
    writer.setCreator(u"Линеон"_s);
    const QSizeF mm = report.pageSize * 25.4 / 96.0;
    writer.setPageLayout(QPageLayout(QPageSize(mm, QPageSize::Millimeter), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    constexpr int Resolution = 600;
    writer.setResolution(Resolution);
    QPainter painter;
    if (!painter.begin(&writer))
        throw ReportError(u"Не удалось записать файл %1"_s.arg(fileName));
    for (int p = 0; p < report.pageCount(); ++p) {
        if (p > 0)
            writer.newPage();
        report.paintPage(painter, p, QRectF(0, 0, report.pageSize.width() * Resolution / 96.0,
                                            report.pageSize.height() * Resolution / 96.0));
    }
    if (!painter.end() || !probe.exists())
        throw ReportError(u"Не удалось записать файл %1"_s.arg(fileName));
}

void writeReport(const PreparedReport &report, ExportFormat format, const QString &fileName)
{
    switch (format) {
    case ExportFormat::Pdf:
        writePdf(report, fileName);
        return;
    case ExportFormat::Html:
        writeFile(fileName, toHtml(report).toUtf8());
        return;
    case ExportFormat::Text:
        writeFile(fileName, toText(report).toUtf8());
        return;
    case ExportFormat::Rtf:
        writeFile(fileName, toRtf(report));
        return;
    case ExportFormat::Csv:
        writeFile(fileName, toCsv(report));
        return;
    }
}

QImage renderPage(const PreparedReport &report, int page, double dpi)
{
    const QSize size(int(std::ceil(report.pageSize.width() * dpi / 96.0)), int(std::ceil(report.pageSize.height() * dpi / 96.0)));
    QImage image(size, QImage::Format_RGB32);
    const int dotsPerMeter = int(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    QPainter painter(&image);
    report.paintPage(painter, page, QRectF(0, 0, report.pageSize.width() * dpi / 96.0, report.pageSize.height() * dpi / 96.0));
    return image;
}

} // namespace lineo::report
