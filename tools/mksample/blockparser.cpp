#include "blockparser.h"

using namespace Qt::StringLiterals;

namespace lineo::mksample {

bool BlockParser::isKey(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'-'))
            return false;
    }
    return true;
}

namespace {

bool isFieldName(const QString &text)
{
    return BlockParser::isKey(text) && text.front() != u'-';
}

} // namespace

std::vector<SourceBlock> BlockParser::parse(const QString &fileName, const QByteArray &bytes,
                                            Diagnostics &diagnostics)
{
    std::vector<SourceBlock> blocks;
    const QStringList lines = QString::fromUtf8(bytes).split(u'\n');
    bool inBlock = false; // false also after a header that could not be read
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        const SourcePos pos{fileName, int(i + 1)};
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (i == 0 && line.startsWith(QChar::ByteOrderMark))
            line.remove(0, 1); // editors on Windows may start a UTF-8 file with one
        if (line.contains(QChar::ReplacementCharacter)) {
            // Either a broken byte sequence or a literal U+FFFD: both are mistakes here.
            diagnostics.add(pos, u"not UTF-8 text"_s);
            continue;
        }
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u'#'))
            continue;
        if (!line.front().isSpace()) {
            const qsizetype space = trimmed.indexOf(u' ');
            const QString kind = space < 0 ? trimmed : trimmed.left(space);
            const QString key = space < 0 ? QString() : trimmed.mid(space + 1).trimmed();
            if (!isFieldName(kind) || (!key.isEmpty() && !isKey(key))) {
                diagnostics.add(pos, u"a block header is \"<kind> <key>\" (keys: a-z, 0-9, -), not \"%1\""_s
                                         .arg(trimmed));
                inBlock = false;
                continue;
            }
            blocks.push_back({kind, key, pos, {}});
            inBlock = true;
            continue;
        }
        const qsizetype colon = trimmed.indexOf(u':');
        const QString name = colon < 0 ? QString() : trimmed.left(colon).trimmed();
        if (colon < 0 || !isFieldName(name)) {
            diagnostics.add(pos, u"an indented line is \"field: value\", not \"%1\""_s.arg(trimmed));
            continue;
        }
        if (!inBlock) {
            if (blocks.empty())
                diagnostics.add(pos, u"field \"%1\" before any block header"_s.arg(name));
            continue;
        }
        blocks.back().fields.push_back({name, trimmed.mid(colon + 1).trimmed(), pos});
    }
    return blocks;
}

} // namespace lineo::mksample
