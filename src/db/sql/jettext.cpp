#include "jettext.h"

#include <QChar>

#include <cstdint>
#include <vector>

// Every rule (folding, collation, LIKE) is written once over a code-point reader and
// instantiated for UTF-8 (inside SQLite) and UTF-16 (QString, in memory).

namespace lineo {

namespace {

// --- code points ------------------------------------------------------------------------------

struct Utf8Reader
{
    const unsigned char *p;
    const unsigned char *end;

    bool atEnd() const { return p >= end; }
    char32_t next()
    {
        const unsigned char c = *p++;
        if (c < 0x80)
            return c;
        int extra;
        char32_t cp;
        if ((c & 0xE0) == 0xC0) { extra = 1; cp = c & 0x1F; }
        else if ((c & 0xF0) == 0xE0) { extra = 2; cp = c & 0x0F; }
        else if ((c & 0xF8) == 0xF0) { extra = 3; cp = c & 0x07; }
        else return 0xDC00 | c; // stray byte: keep it distinct and deterministic
        const unsigned char *start = p;
        for (int i = 0; i < extra; ++i) {
            if (p >= end || (*p & 0xC0) != 0x80) {
                p = start;
                return 0xDC00 | c;
            }
            cp = (cp << 6) | (*p++ & 0x3F);
        }
        return cp;
    }
};

struct Utf16Reader
{
    const char16_t *p;
    const char16_t *end;

    bool atEnd() const { return p >= end; }
    char32_t next()
    {
        const char16_t c = *p++;
        if (c >= 0xD800 && c < 0xDC00 && p < end && *p >= 0xDC00 && *p < 0xE000)
            return 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(*p++) - 0xDC00);
        return c;
    }
};

Utf16Reader reader(const QString &s)
{
    const char16_t *d = reinterpret_cast<const char16_t *>(s.utf16());
    return {d, d + s.size()};
}

Utf8Reader reader(const unsigned char *text, int bytes)
{
    return {text, text + (text ? bytes : 0)};
}

// Case-insensitive comparison unit: the simple lower-case mapping (one code point to one).
inline char32_t lowerCp(char32_t c)
{
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    if (c >= 0x410 && c <= 0x42F) // А..Я
        return c + 0x20;
    if (c >= 0x430 && c <= 0x45F) // а..я, ѐ..џ
        return c;
    if (c >= 0x400 && c <= 0x40F) // Ѐ..Џ
        return c + 0x50;
    return QChar::toLower(c);
}

// Sort and index key unit: lower case with ё as е. It refines nothing lowerCp keeps apart
// except ё/е, so equal lowerCp implies equal foldCp (the prefix index relies on it).
inline char32_t foldCp(char32_t c)
{
    c = lowerCp(c);
    return c == 0x451 ? 0x435 : c;
}

inline bool isDigitCp(char32_t c) { return c >= '0' && c <= '9'; }

void appendUtf8(std::string &out, char32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

void appendUtf16(QString &out, char32_t cp)
{
    if (cp >= 0x10000) {
        out += QChar(char16_t(0xD800 + ((cp - 0x10000) >> 10)));
        out += QChar(char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    } else {
        out += QChar(char16_t(cp));
    }
}

// --- collation --------------------------------------------------------------------------------

// Word sort, as Windows and Jet sort text: the hyphen and the apostrophe carry no weight of
// their own, so "Анна-Мария" sorts between "Аннабель" and "Аннет", next to "Аннамария".
inline bool isIgnorableCp(char32_t c)
{
    return c == '-' || c == '\'' || c == 0x2010 || c == 0x2011;
}

// Keys, compared in turn:
//  1. the folded text (case ignored, Ё as Е) without hyphens and apostrophes;
//  2. е before ё;
//  3. the lower-case text with its hyphens and apostrophes, these above every letter.
// Texts that differ only in case are equal, which makes = and GROUP BY case-insensitive as
// in Jet; every other pair of different texts is ordered, so the order is total.
template<class R>
int compareTexts(R a, R b)
{
    const R a0 = a;
    const R b0 = b;
    int secondary = 0;
    bool ignorables = false;
    for (;;) {
        char32_t la = 0;
        char32_t lb = 0;
        bool ea = true;
        bool eb = true;
        while (!a.atEnd()) {
            la = lowerCp(a.next());
            if (!isIgnorableCp(la)) {
                ea = false;
                break;
            }
            ignorables = true;
        }
        while (!b.atEnd()) {
            lb = lowerCp(b.next());
            if (!isIgnorableCp(lb)) {
                eb = false;
                break;
            }
            ignorables = true;
        }
        if (ea || eb) {
            if (!ea)
                return 1;
            if (!eb)
                return -1;
            break;
        }
        if (la == lb)
            continue;
        const char32_t fa = la == 0x451 ? 0x435 : la;
        const char32_t fb = lb == 0x451 ? 0x435 : lb;
        if (fa != fb)
            return fa < fb ? -1 : 1;
        if (!secondary)
            secondary = la < lb ? -1 : 1;
    }
    if (secondary || !ignorables)
        return secondary;
    a = a0;
    b = b0;
    for (;;) {
        if (a.atEnd())
            return b.atEnd() ? 0 : -1;
        if (b.atEnd())
            return 1;
        char32_t la = lowerCp(a.next());
        char32_t lb = lowerCp(b.next());
        if (la == lb)
            continue;
        // A hyphen or apostrophe weighs more than any letter here: "coop" before "co-op".
        if (isIgnorableCp(la))
            la += 0x110000;
        if (isIgnorableCp(lb))
            lb += 0x110000;
        return la < lb ? -1 : 1;
    }
}

// --- LIKE -------------------------------------------------------------------------------------

struct LikeToken
{
    enum Kind : uint8_t { Literal, AnyOne, Digit, Star, Class };
    Kind kind = Literal;
    bool negated = false;
    char32_t ch = 0;        // Literal: folded
    int rangeBegin = 0;     // Class: index into LikePattern::ranges
    int rangeCount = 0;
};

// One member of a bracket list: a single character (lo == hi, matched as a literal) or a range
// a-z. Letters are compared by primary weight (foldCp: case ignored, ё as е), as Jet takes a
// range in sort order: [а-я] and [е-ж] hold ё, [е] matches ё.
struct LikeRange
{
    char32_t lo;
    char32_t hi;
    bool range;
};

struct LikePattern
{
    std::vector<LikeToken> tokens;
    std::vector<LikeRange> ranges; // inclusive
};

// Jet patterns: * any run, ? one character, # one digit, [list] [!list] [a-z] one character of
// (not of) the list; inside brackets * ? # [ are plain. [] matches nothing (zero characters).
// An unclosed [ stands for itself. % and _ are plain characters.
template<class R>
LikePattern compileLike(R r)
{
    std::vector<char32_t> cps;
    while (!r.atEnd())
        cps.push_back(r.next());
    LikePattern pat;
    const size_t n = cps.size();
    for (size_t i = 0; i < n; ++i) {
        const char32_t c = cps[i];
        LikeToken t;
        if (c == '*') {
            if (!pat.tokens.empty() && pat.tokens.back().kind == LikeToken::Star)
                continue;
            t.kind = LikeToken::Star;
        } else if (c == '?') {
            t.kind = LikeToken::AnyOne;
        } else if (c == '#') {
            t.kind = LikeToken::Digit;
        } else if (c == '[') {
            size_t close = i + 1;
            // The first ] closes the list, even right after [ or [!: Jet has no way to put ]
            // inside a list.
            while (close < n && cps[close] != ']')
                ++close;
            if (close >= n) {
                t.kind = LikeToken::Literal;
                t.ch = foldCp(c);
            } else {
                size_t j = i + 1;
                if (close == j) { // []
                    i = close;
                    continue;
                }
                if (cps[j] == '!' && close > j + 1) {
                    t.negated = true;
                    ++j;
                }
                t.kind = LikeToken::Class;
                t.rangeBegin = int(pat.ranges.size());
                while (j < close) {
                    const char32_t lo = foldCp(cps[j]);
                    if (j + 2 < close && cps[j + 1] == '-') {
                        // hi < lo: an empty range
                        pat.ranges.push_back({foldCp(cps[j]), foldCp(cps[j + 2]), true});
                        j += 3;
                    } else {
                        pat.ranges.push_back({lo, lo, false});
                        ++j;
                    }
                }
                t.rangeCount = int(pat.ranges.size()) - t.rangeBegin;
                i = close;
            }
        } else {
            t.kind = LikeToken::Literal;
            t.ch = foldCp(c);
        }
        pat.tokens.push_back(t);
    }
    return pat;
}

inline bool tokenMatches(const LikePattern &pat, const LikeToken &t, char32_t c)
{
    switch (t.kind) {
    case LikeToken::Literal:
        return foldCp(c) == t.ch;
    case LikeToken::AnyOne:
        return true;
    case LikeToken::Digit:
        return isDigitCp(c);
    case LikeToken::Class: {
        const char32_t f = foldCp(c);
        bool in = false;
        for (int k = 0; k < t.rangeCount && !in; ++k) {
            const LikeRange &rg = pat.ranges[size_t(t.rangeBegin + k)];
            in = rg.range ? f >= rg.lo && f <= rg.hi : f == rg.lo;
        }
        return in != t.negated;
    }
    case LikeToken::Star:
        break;
    }
    return false;
}

// Greedy match with one backtrack point per star: linear in practice, O(n*m) at worst.
template<class R>
bool matchLike(const LikePattern &pat, R text)
{
    const size_t n = pat.tokens.size();
    size_t pi = 0;
    size_t starPi = size_t(-1);
    R starText = text;
    for (;;) {
        if (text.atEnd())
            break;
        if (pi < n && pat.tokens[pi].kind == LikeToken::Star) {
            starPi = pi++;
            starText = text;
            continue;
        }
        R probe = text;
        const char32_t c = probe.next();
        if (pi < n && tokenMatches(pat, pat.tokens[pi], c)) {
            ++pi;
            text = probe;
            continue;
        }
        if (starPi == size_t(-1))
            return false;
        pi = starPi + 1;
        starText.next();
        text = starText;
    }
    while (pi < n && pat.tokens[pi].kind == LikeToken::Star)
        ++pi;
    return pi == n;
}

// The literal run a pattern starts with, up to its first wildcard or bracket.
template<class R, class Out>
void foldedLiteralPrefix(R r, Out &&sink)
{
    while (!r.atEnd()) {
        const char32_t c = r.next();
        if (c == '*' || c == '?' || c == '#' || c == '[')
            return;
        sink(foldCp(c));
    }
}

// --- folding of UTF-8 text ---------------------------------------------------------------------


// foldCp over UTF-8 bytes for the letters of nearly every name in the database: ASCII and the
// Cyrillic block U+0400..U+045F, whose folds keep their byte length. Writes the fold of the
// longest leading run it knows to out and returns where that run ends (a code-point boundary,
// so the general path can take over from there with the same result).
const unsigned char *foldFast(const unsigned char *p, const unsigned char *end, unsigned char *out)
{
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            *out++ = (c >= 'A' && c <= 'Z') ? c + 32 : c;
            ++p;
            continue;
        }
        if (end - p < 2)
            break;
        const unsigned char d = p[1];
        unsigned char lead, trail;
        if (c == 0xD0) {
            if (d == 0x81) { lead = 0xD0; trail = 0xB5; }                         // Ё -> е
            else if (d >= 0x80 && d <= 0x8F) { lead = 0xD1; trail = d + 0x10; }   // Ѐ..Џ -> ѐ..џ
            else if (d >= 0x90 && d <= 0x9F) { lead = 0xD0; trail = d + 0x20; }   // А..П -> а..п
            else if (d >= 0xA0 && d <= 0xAF) { lead = 0xD1; trail = d - 0x20; }   // Р..Я -> р..я
            else if (d >= 0xB0 && d <= 0xBF) { lead = 0xD0; trail = d; }          // а..п
            else break;
        } else if (c == 0xD1) {
            if (d == 0x91) { lead = 0xD0; trail = 0xB5; }                         // ё -> е
            else if (d >= 0x80 && d <= 0x9F) { lead = 0xD1; trail = d; }          // р..я, ѐ..џ
            else break;
        } else {
            break;
        }
        out[0] = lead;
        out[1] = trail;
        out += 2;
        p += 2;
    }
    return p;
}

void foldGeneral(Utf8Reader r, std::string &out)
{
    while (!r.atEnd())
        appendUtf8(out, foldCp(r.next()));
}

// The fold of UTF-8 text: the fast path as far as it goes, the general one for the rest.
std::string foldUtf8(const unsigned char *text, size_t bytes, bool fast)
{
    std::string out;
    const unsigned char *p = text;
    const unsigned char *end = text + bytes;
    if (fast) {
        out.resize(bytes);
        p = foldFast(p, end, reinterpret_cast<unsigned char *>(out.data()));
        out.resize(size_t(p - text));
    }
    foldGeneral({p, end}, out);
    return out;
}

// Smallest text above every text that starts with the given code points: the last code point
// incremented (past the surrogate block), dropping trailing maximal ones. Empty when none.
bool incrementPrefix(std::vector<char32_t> &cps)
{
    while (!cps.empty()) {
        char32_t &last = cps.back();
        if (last < 0x10FFFF) {
            ++last;
            if (last >= 0xD800 && last < 0xE000)
                last = 0xE000;
            return true;
        }
        cps.pop_back();
    }
    return false;
}

} // namespace

struct JetLikePattern::Compiled : LikePattern
{
};

JetLikePattern::JetLikePattern(QStringView pattern)
    : d(std::make_unique<Compiled>())
{
    const char16_t *p = pattern.utf16();
    static_cast<LikePattern &>(*d) = compileLike(Utf16Reader{p, p + pattern.size()});
}

JetLikePattern::JetLikePattern(const unsigned char *utf8, int bytes)
    : d(std::make_unique<Compiled>())
{
    static_cast<LikePattern &>(*d) = compileLike(reader(utf8, bytes));
}

JetLikePattern::~JetLikePattern() = default;

bool JetLikePattern::matches(QStringView text) const
{
    const char16_t *p = text.utf16();
    return matchLike(*d, Utf16Reader{p, p + text.size()});
}

bool JetLikePattern::matchesUtf8(const unsigned char *utf8, int bytes) const
{
    return matchLike(*d, reader(utf8, bytes));
}

int jetCompareUtf8(const unsigned char *a, int aBytes, const unsigned char *b, int bBytes)
{
    return compareTexts(reader(a, aBytes), reader(b, bBytes));
}

const unsigned char *jetFoldFastUtf8(const unsigned char *text, const unsigned char *end, unsigned char *out)
{
    return foldFast(text, end, out);
}

void jetFoldRestUtf8(const unsigned char *text, const unsigned char *end, std::string &out)
{
    foldGeneral({text, end}, out);
}

std::string jetLikePrefixUtf8(const unsigned char *pattern, int bytes)
{
    std::string out;
    foldedLiteralPrefix(reader(pattern, bytes), [&](char32_t c) { appendUtf8(out, c); });
    return out;
}

bool jetPrefixUpperBoundUtf8(const unsigned char *pattern, int bytes, std::string *out)
{
    std::vector<char32_t> cps;
    foldedLiteralPrefix(reader(pattern, bytes), [&](char32_t c) { cps.push_back(c); });
    out->clear();
    if (!incrementPrefix(cps))
        return false;
    for (char32_t c : cps)
        appendUtf8(*out, c);
    return true;
}

QString jetEqualityKey(const QString &text)
{
    QString out;
    out.reserve(text.size());
    Utf16Reader r = reader(text);
    while (!r.atEnd())
        appendUtf16(out, lowerCp(r.next()));
    return out;
}

QString jetFold(const QString &text)
{
    QString out;
    out.reserve(text.size());
    Utf16Reader r = reader(text);
    while (!r.atEnd())
        appendUtf16(out, foldCp(r.next()));
    return out;
}

int jetCompare(const QString &a, const QString &b)
{
    return compareTexts(reader(a), reader(b));
}

bool jetLike(const QString &text, const QString &pattern)
{
    return JetLikePattern(pattern).matches(text);
}

void jetFoldUtf8Append(const unsigned char *text, size_t bytes, std::string &out)
{
    const size_t at = out.size();
    out.resize(at + bytes);
    const unsigned char *stop = jetFoldFastUtf8(text, text + bytes, reinterpret_cast<unsigned char *>(out.data()) + at);
    out.resize(at + size_t(stop - text));
    jetFoldRestUtf8(stop, text + bytes, out);
}

QByteArray jetFoldUtf8(QByteArrayView utf8, bool generalOnly)
{
    const std::string folded = foldUtf8(reinterpret_cast<const unsigned char *>(utf8.data()), size_t(utf8.size()), !generalOnly);
    return QByteArray(folded.data(), qsizetype(folded.size()));
}

QString jetLikePrefix(const QString &pattern)
{
    QString out;
    foldedLiteralPrefix(reader(pattern), [&](char32_t c) { appendUtf16(out, c); });
    return out;
}

QString jetPrefixUpperBound(const QString &foldedPrefix)
{
    std::vector<char32_t> cps;
    Utf16Reader r = reader(foldedPrefix);
    while (!r.atEnd())
        cps.push_back(r.next());
    QString out;
    if (incrementPrefix(cps))
        for (char32_t c : cps)
            appendUtf16(out, c);
    return out;
}

} // namespace lineo
