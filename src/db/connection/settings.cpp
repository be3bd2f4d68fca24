#include "settings.h"

#include <QFile>
#include <QSaveFile>

#include <climits>
#include <vector>

namespace lineo {

namespace {

const QString MenuSection = QStringLiteral("Menu");
const QString OptionsSection = QStringLiteral("Pr_Opt");
const QString GroupKey = QStringLiteral("pr_group");
const QString HCalKey = QStringLiteral("HCal");
const QString PCalKey = QStringLiteral("PCal");

struct Line
{
    qsizetype start = 0;  // offset of the line in the text
    qsizetype end = 0;    // offset of its end-of-line (or of the end of the text)
    qsizetype next = 0;   // offset of the following line
};

std::vector<Line> splitLines(const QByteArray &text)
{
    std::vector<Line> lines;
    qsizetype pos = 0;
    while (pos < text.size()) {
        qsizetype nl = text.indexOf('\n', pos);
        Line line;
        line.start = pos;
        line.next = nl < 0 ? text.size() : nl + 1;
        line.end = nl < 0 ? text.size() : nl;
        if (line.end > line.start && text[line.end - 1] == '\r')
            --line.end;
        lines.push_back(line);
        pos = line.next;
    }
    return lines;
}

QByteArray lineText(const QByteArray &text, const Line &line, bool first)
{
    QByteArray s = text.mid(line.start, line.end - line.start);
    if (first && s.startsWith("\xEF\xBB\xBF"))
        s.remove(0, 3);
    return s.trimmed();
}

bool isSection(const QByteArray &trimmed, QByteArray *name)
{
    if (!trimmed.startsWith('['))
        return false;
    const qsizetype close = trimmed.indexOf(']');
    *name = trimmed.mid(1, close < 0 ? -1 : close - 1).trimmed();
    return true;
}

bool sameName(const QByteArray &a, const QString &b)
{
    return QString::fromUtf8(a).compare(b, Qt::CaseInsensitive) == 0;
}

// Key and value of a key line; false for anything else.
bool isKey(const QByteArray &trimmed, QByteArray *key, QByteArray *value)
{
    const qsizetype eq = trimmed.indexOf('=');
    if (eq <= 0 || trimmed.startsWith(';'))
        return false;
    *key = trimmed.left(eq).trimmed();
    *value = trimmed.mid(eq + 1).trimmed();
    return !key->isEmpty();
}

QByteArray lineEnding(const QByteArray &text)
{
    const qsizetype nl = text.indexOf('\n');
    if (nl < 0)
        return QByteArrayLiteral("\r\n");
    return nl > 0 && text[nl - 1] == '\r' ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
}

} // namespace

std::optional<int> SettingsFile::parseInteger(const QByteArray &value)
{
    QByteArray s = value.trimmed();
    bool negative = false;
    if (s.startsWith('+') || s.startsWith('-')) {
        negative = s.startsWith('-');
        s.remove(0, 1);
    }
    int base = 10;
    if (s.startsWith('$')) {
        base = 16;
        s.remove(0, 1);
    } else if (s.startsWith("0x") || s.startsWith("0X")) {
        base = 16;
        s.remove(0, 2);
    }
    if (s.isEmpty())
        return std::nullopt;
    for (char c : s) {
        const bool digit = (c >= '0' && c <= '9') || (base == 16 && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
        if (!digit)
            return std::nullopt;
    }
    bool ok = false;
    const qint64 v = s.toLongLong(&ok, base);
    if (!ok)
        return std::nullopt;
    const qint64 signedValue = negative ? -v : v;
    if (base == 16 && !negative && v > 0x7FFFFFFF && v <= 0xFFFFFFFF)
        return int(quint32(v)); // hex spells the bits of a 32-bit value
    if (signedValue < INT_MIN || signedValue > INT_MAX)
        return std::nullopt;
    return int(signedValue);
}

std::optional<QByteArray> SettingsFile::findValue(const QByteArray &text, const QString &section, const QString &key)
{
    const std::vector<Line> lines = splitLines(text);
    bool inSection = false;
    bool seenSection = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        const QByteArray t = lineText(text, lines[i], i == 0);
        QByteArray name, k, v;
        if (isSection(t, &name)) {
            if (inSection)
                return std::nullopt; // only the first section of that name counts
            inSection = !seenSection && sameName(name, section);
            seenSection = seenSection || inSection;
            continue;
        }
        if (inSection && isKey(t, &k, &v) && sameName(k, key)) {
            if (v.size() >= 2 && ((v.startsWith('"') && v.endsWith('"')) || (v.startsWith('\'') && v.endsWith('\''))))
                v = v.mid(1, v.size() - 2);
            return v;
        }
    }
    return std::nullopt;
}

std::optional<QByteArray> SettingsFile::readValue(const QString &iniPath, const QString &section, const QString &key)
{
    QFile file(iniPath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return findValue(file.readAll(), section, key);
}

QByteArray SettingsFile::setValue(const QByteArray &text, const QString &section, const QString &key,
                                  const QByteArray &value)
{
    const std::vector<Line> lines = splitLines(text);
    const QByteArray eol = lineEnding(text);
    const QByteArray newLine = key.toUtf8() + '=' + value;

    // The first section of that name: its header and its last non-blank line.
    qsizetype header = -1;
    qsizetype lastContent = -1;
    for (size_t i = 0; i < lines.size(); ++i) {
        const QByteArray t = lineText(text, lines[i], i == 0);
        QByteArray name, k, v;
        if (isSection(t, &name)) {
            if (header >= 0)
                break;
            if (sameName(name, section)) {
                header = qsizetype(i);
                lastContent = qsizetype(i);
            }
            continue;
        }
        if (header < 0)
            continue;
        if (isKey(t, &k, &v) && sameName(k, key)) {
            QByteArray out = text;
            out.replace(lines[i].start, lines[i].end - lines[i].start, newLine);
            return out;
        }
        if (!t.isEmpty())
            lastContent = qsizetype(i);
    }

    if (header < 0) {
        QByteArray out = text;
        if (!out.isEmpty() && !out.endsWith('\n'))
            out += eol;
        if (!out.trimmed().isEmpty())
            out += eol;
        out += '[' + section.toUtf8() + ']' + eol + newLine + eol;
        return out;
    }
    const Line &after = lines[size_t(lastContent)];
    QByteArray out = text;
    if (after.next == after.end) {
        // The section's last line ends the text without a line break.
        out.insert(after.end, eol + newLine);
    } else {
        out.insert(after.next, newLine + eol);
    }
    return out;
}

LineoSettings SettingsFile::read(const QString &iniPath)
{
    LineoSettings s;
    QFile file(iniPath);
    if (!file.open(QIODevice::ReadOnly))
        return s;
    const QByteArray text = file.readAll();
    // A boolean is read as an integer: anything but 0 is true.
    if (const auto v = findValue(text, MenuSection, GroupKey))
        if (const auto n = parseInteger(*v))
            s.prGroup = *n != 0;
    if (const auto v = findValue(text, OptionsSection, HCalKey))
        if (const auto n = parseInteger(*v))
            s.hCal = *n;
    if (const auto v = findValue(text, OptionsSection, PCalKey))
        if (const auto n = parseInteger(*v))
            s.pCal = *n;
    return s;
}

bool SettingsFile::write(const QString &iniPath, const LineoSettings &settings)
{
    QByteArray text;
    {
        QFile existing(iniPath);
        if (existing.exists()) {
            if (!existing.open(QIODevice::ReadOnly))
                return false;
            text = existing.readAll();
        }
    }
    text = setValue(text, MenuSection, GroupKey, settings.prGroup ? QByteArrayLiteral("1") : QByteArrayLiteral("0"));
    text = setValue(text, OptionsSection, HCalKey, QByteArray::number(settings.hCal));
    text = setValue(text, OptionsSection, PCalKey, QByteArray::number(settings.pCal));

    QSaveFile out(iniPath);
    out.setDirectWriteFallback(true);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    if (out.write(text) != text.size())
        return false;
    return out.commit();
}

} // namespace lineo
