#include "gedcomreader.h"

#include "linepieces.h"

#include <QBuffer>
#include <QFileDevice>

#include <array>
#include <string>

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
    if (value.contains(u'@') && v.contains(u"@@"_s))
        v.replace(u"@@"_s, u"@"_s);
    return v;
}

// The tags most files are made of, shared instead of allocated on every line.
class KnownTags
{
public:
    KnownTags()
    {
        // Raw data of literals: copies share no reference count, also across threads.
        for (const char16_t *t : {u"ADDR", u"ADOP", u"BAPM", u"BIRT", u"BURI", u"CAUS", u"CHAN", u"CHAR", u"CHIL",
                                  u"CHR", u"CONC", u"CONT", u"COPR", u"DATE", u"DEAT", u"DEST", u"DIV", u"EVEN",
                                  u"FAM", u"FAMC", u"FAMS", u"FILE", u"FORM", u"GEDC", u"GIVN", u"HEAD", u"HUSB",
                                  u"INDI", u"LANG", u"MARR", u"NAME", u"NICK", u"NOTE", u"NPFX", u"NSFX", u"OBJE",
                                  u"OCCU", u"PAGE", u"PEDI", u"PLAC", u"REFN", u"RELI", u"RESI", u"RIN", u"SEX",
                                  u"SOUR", u"SUBM", u"SURN", u"TIME", u"TITL", u"TRLR", u"TYPE", u"VERS", u"WIFE",
                                  u"_DYNASTY", u"_ORIGIN", u"_UID"}) {
            const QString tag = QString::fromRawData(reinterpret_cast<const QChar *>(t), qsizetype(std::char_traits<char16_t>::length(t)));
            m_bySize[size_t(tag.size())].push_back(tag);
        }
    }

    // The shared upper-case tag of an ASCII spelling in any case; nullptr when not known.
    const QString *find(QStringView raw) const
    {
        if (raw.size() >= qsizetype(m_bySize.size()))
            return nullptr;
        for (const QString &tag : m_bySize[size_t(raw.size())]) {
            qsizetype i = 0;
            for (; i < raw.size(); ++i) {
                const char16_t c = raw[i].unicode();
                const char16_t upper = c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
                if (upper != tag[i].unicode())
                    break;
            }
            if (i == raw.size())
                return &tag;
        }
        return nullptr;
    }

private:
    std::array<std::vector<QString>, 9> m_bySize;
};

QString upperTag(QStringView raw)
{
    static const KnownTags known;
    if (const QString *tag = known.find(raw))
        return *tag;
    return raw.toString().toUpper();
}

// Up to three digits; QChar::isDigit also admits digits of other scripts, read as toInt reads them.
int levelOf(QStringView digits)
{
    int level = 0;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return digits.toInt();
        level = level * 10 + (c.unicode() - u'0');
    }
    return level;
}

} // namespace

GedcomReader::GedcomReader(Sink sink) : m_sink(std::move(sink))
{
}

void GedcomReader::startAt(int firstLine, bool fileStart)
{
    m_lineNo = firstLine - 1;
    m_atStart = fileStart;
}

void GedcomReader::warn(int line, const QString &text)
{
    m_warnings.push_back({line, text});
}

void GedcomReader::emitRecord()
{
    if (!m_open)
        return;
    m_open = false;
    m_path.clear();
    m_last = nullptr;
    if (!m_sink(m_record))
        m_stopped = true;
    m_record = GedcomNode();
}

void GedcomReader::read(QStringView text)
{
    if (m_stopped)
        return;
    if (m_atStart) {
        m_atStart = false;
        if (text.startsWith(QChar(0xFEFF)))
            text = text.sliced(1);
    }
    std::vector<GedcomNode *> &path = m_path;
    qsizetype pos = 0;
    const qsizetype n = text.size();
    while (pos < n) {
        qsizetype end = pos;
        while (end < n && text[end] != u'\n' && text[end] != u'\r')
            ++end;
        const QStringView raw = text.sliced(pos, end - pos);
        const int lineNo = ++m_lineNo;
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
            if (m_skipping)
                continue;
            if (m_last) {
                m_last->value += u'\n' + raw.toString();
                warn(lineNo, u"строка не по формату GEDCOM присоединена к предыдущей"_s);
            } else {
                warn(lineNo, u"строка не по формату GEDCOM пропущена"_s);
            }
            continue;
        }
        int level = levelOf(raw.sliced(i, digits - i));
        if (level > 0 && m_skipping)
            continue;
        i = digits;
        while (i < raw.size() && isBlank(raw[i]))
            ++i;
        QStringView xref;
        if (i < raw.size() && raw[i] == u'@') {
            const qsizetype close = raw.indexOf(u'@', i + 1);
            if (close > i && close + 1 < raw.size() && isBlank(raw[close + 1])) {
                xref = raw.sliced(i, close + 1 - i);
                i = close + 1;
                while (i < raw.size() && isBlank(raw[i]))
                    ++i;
            }
        }
        qsizetype tagEnd = i;
        while (tagEnd < raw.size() && !isBlank(raw[tagEnd]))
            ++tagEnd;
        if (tagEnd == i) {
            warn(lineNo, u"строка без тега пропущена"_s);
            continue;
        }
        const QString tag = upperTag(raw.sliced(i, tagEnd - i));
        // One delimiter; further blanks belong to the value.
        const QStringView value = tagEnd < raw.size() ? raw.sliced(tagEnd + 1) : QStringView();

        if (level == 0) {
            emitRecord();
            if (m_stopped)
                return;
            m_record.level = 0;
            m_record.line = lineNo;
            m_record.xref = xref.toString();
            m_record.tag = tag;
            m_record.value = GedcomNode::isPointer(value) ? value.toString() : unescapeAt(value);
            m_open = true;
            m_skipping = !m_wholeRecords.isEmpty() && !m_wholeRecords.contains(tag);
            m_last = &m_record;
            path.push_back(m_last);
            continue;
        }
        if (path.empty()) {
            warn(lineNo, u"строка до первой записи пропущена"_s);
            continue;
        }
        if (size_t(level) > path.size()) {
            warn(lineNo, u"уровень %1 сразу после уровня %2: строка прочитана как уровень %3"_s
                             .arg(level).arg(path.size() - 1).arg(path.size()));
            level = int(path.size());
        }
        path.resize(size_t(level));

        if (tag == u"CONT"_s || tag == u"CONC"_s) {
            GedcomNode *parent = path.back();
            if (tag == u"CONT"_s)
                parent->value += u'\n';
            parent->value += unescapeAt(value);
            m_last = parent;
            continue;
        }

        GedcomNode &node = path.back()->children.emplace_back();
        node.level = level;
        node.line = lineNo;
        node.xref = xref.toString();
        node.tag = tag;
        node.value = GedcomNode::isPointer(value) ? value.toString() : unescapeAt(value);
        m_last = &node;
        path.push_back(m_last);
    }
}

void GedcomReader::finish()
{
    if (!m_stopped)
        emitRecord();
}

GedcomReader::Status GedcomReader::readDevice(QIODevice &device, GedcomEncoding::Kind kind, const Progress &progress,
                                              qint64 pieceSize)
{
    if (!device.seek(0))
        return Status::ReadFailed;
    if (kind == GedcomEncoding::Utf16LE || kind == GedcomEncoding::Utf16BE) {
        // Rare and small: read whole.
        const QByteArray bytes = device.readAll();
        if (const auto *file = qobject_cast<QFileDevice *>(&device); file && file->error() != QFileDevice::NoError)
            return Status::ReadFailed;
        read(GedcomEncoding::decode(bytes, kind));
    } else {
        LinePieces pieces(device, pieceSize > 0 ? pieceSize : LinePieces::DefaultPieceSize);
        QByteArray piece;
        for (bool first = true; !m_stopped && pieces.next(&piece); first = false) {
            read(GedcomEncoding::decode(piece, kind, first));
            if (progress && !m_stopped && !progress(pieces.position()))
                m_stopped = true;
        }
        if (pieces.failed())
            return Status::ReadFailed;
    }
    finish();
    return m_stopped ? Status::Stopped : Status::Ok;
}

GedcomReader::Result GedcomReader::readBytes(const QByteArray &bytes)
{
    Result r;
    r.encoding = GedcomEncoding::detect(bytes);
    GedcomReader reader([&r](GedcomNode &record) {
        r.records.push_back(std::move(record));
        return true;
    });
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    reader.readDevice(buffer, r.encoding.kind);
    r.warnings = reader.warnings();
    return r;
}

GedcomReader::Result GedcomReader::readText(QStringView text)
{
    Result r;
    GedcomReader reader([&r](GedcomNode &record) {
        r.records.push_back(std::move(record));
        return true;
    });
    reader.read(text);
    reader.finish();
    r.warnings = reader.warnings();
    return r;
}

} // namespace lineo::gedcom
