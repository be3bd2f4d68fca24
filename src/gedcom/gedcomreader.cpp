#include "gedcomreader.h"

namespace lineo::gedcom {

using namespace Qt::StringLiterals;

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

QString unescapeAt(QStringView value)
{
    QString v = value.toString();
    if (v.contains(u"@@"_s))
        v.replace(u"@@"_s, u"@"_s);
    return v;
}

} // namespace

GedcomReader::Result GedcomReader::readBytes(const QByteArray &bytes)
{
    const GedcomEncoding::Detection encoding = GedcomEncoding::detect(bytes);
    Result result = readText(GedcomEncoding::decode(bytes, encoding.kind));
    result.encoding = encoding;
    return result;
}

GedcomReader::Result GedcomReader::readText(QStringView text)
{
    Result r;
    if (text.startsWith(QChar(0xFEFF)))
        text = text.sliced(1);
    std::vector<GedcomNode *> path; // path[k]: the open node of level k
    GedcomNode *last = nullptr;
    int lineNo = 0;
    qsizetype pos = 0;
    const qsizetype n = text.size();
    while (pos < n) {
        qsizetype end = pos;
        while (end < n && text[end] != u'\n' && text[end] != u'\r')
            ++end;
        const QStringView raw = text.sliced(pos, end - pos);
        ++lineNo;
        // CR LF and LF CR are one line break each.
        pos = end;
        if (pos < n) {
            const QChar brk = text[pos++];
            if (pos < n && (text[pos] == u'\n' || text[pos] == u'\r') && text[pos] != brk)
                ++pos;
        }

        qsizetype i = 0;
        while (i < raw.size() && isBlank(raw[i]))
            ++i;
        if (i == raw.size())
            continue;
        qsizetype digits = i;
        while (digits < raw.size() && raw[digits].isDigit() && digits - i < 3)
            ++digits;
        if (digits == i || digits == raw.size() || !isBlank(raw[digits])) {
            if (last) {
                last->value += u'\n' + raw.toString();
                r.warnings.push_back({lineNo, u"строка не по формату GEDCOM присоединена к предыдущей"_s});
            } else {
                r.warnings.push_back({lineNo, u"строка не по формату GEDCOM пропущена"_s});
            }
            continue;
        }
        int level = raw.sliced(i, digits - i).toInt();
        i = digits;
        while (i < raw.size() && isBlank(raw[i]))
            ++i;
        QString xref;
        if (i < raw.size() && raw[i] == u'@') {
            const qsizetype close = raw.indexOf(u'@', i + 1);
            if (close > i && close + 1 < raw.size() && isBlank(raw[close + 1])) {
                xref = raw.sliced(i, close + 1 - i).toString();
                i = close + 1;
                while (i < raw.size() && isBlank(raw[i]))
                    ++i;
            }
        }
        qsizetype tagEnd = i;
        while (tagEnd < raw.size() && !isBlank(raw[tagEnd]))
            ++tagEnd;
        if (tagEnd == i) {
            r.warnings.push_back({lineNo, u"строка без тега пропущена"_s});
            continue;
        }
        const QString tag = raw.sliced(i, tagEnd - i).toString().toUpper();
        // One delimiter; further blanks belong to the value.
        const QStringView value = tagEnd < raw.size() ? raw.sliced(tagEnd + 1) : QStringView();

        if (level == 0) {
            path.clear();
        } else if (path.empty()) {
            r.warnings.push_back({lineNo, u"строка до первой записи пропущена"_s});
            continue;
        } else if (size_t(level) > path.size()) {
            r.warnings.push_back({lineNo, u"уровень %1 сразу после уровня %2: строка прочитана как уровень %3"_s
                                              .arg(level).arg(path.size() - 1).arg(path.size())});
            level = int(path.size());
        }
        path.resize(size_t(level));

        if (level > 0 && (tag == u"CONT"_s || tag == u"CONC"_s)) {
            GedcomNode *parent = path.back();
            if (tag == u"CONT"_s)
                parent->value += u'\n';
            parent->value += unescapeAt(value);
            last = parent;
            continue;
        }

        GedcomNode node;
        node.level = level;
        node.line = lineNo;
        node.xref = xref;
        node.tag = tag;
        node.value = GedcomNode::isPointer(value) ? value.toString() : unescapeAt(value);
        if (level == 0) {
            r.records.push_back(std::move(node));
            last = &r.records.back();
        } else {
            path.back()->children.push_back(std::move(node));
            last = &path.back()->children.back();
        }
        path.push_back(last);
    }
    return r;
}

} // namespace lineo::gedcom
