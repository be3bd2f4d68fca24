#include "sqlfunctions.h"

#include "db/jet/jetformat.h"

#include <QDateTime>
#include <sqlite3.h>

#include <cmath>
#include <cstring>
#include <string>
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
    char32_t ch = 0;        // Literal: lower-cased
    int rangeBegin = 0;     // Class: index into LikePattern::ranges
    int rangeCount = 0;
};

// One member of a bracket list: a single character (lo == hi, lower-cased, matched as a literal)
// or a range a-z. Jet takes a range in sort order, so its bounds and the tested character are
// compared by primary weight (foldCp: case ignored, ё as е): [а-я] and [е-ж] hold ё.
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
                t.ch = lowerCp(c);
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
                    const char32_t lo = lowerCp(cps[j]);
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
            t.ch = lowerCp(c);
        }
        pat.tokens.push_back(t);
    }
    return pat;
}

inline bool tokenMatches(const LikePattern &pat, const LikeToken &t, char32_t c)
{
    switch (t.kind) {
    case LikeToken::Literal:
        return lowerCp(c) == t.ch;
    case LikeToken::AnyOne:
        return true;
    case LikeToken::Digit:
        return isDigitCp(c);
    case LikeToken::Class: {
        const char32_t l = lowerCp(c);
        const char32_t f = l == 0x451 ? 0x435 : l; // foldCp(c)
        bool in = false;
        for (int k = 0; k < t.rangeCount && !in; ++k) {
            const LikeRange &rg = pat.ranges[size_t(t.rangeBegin + k)];
            in = rg.range ? f >= rg.lo && f <= rg.hi : l == rg.lo;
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

// --- SQLite glue -------------------------------------------------------------------------------

int jetCollation(void *, int na, const void *a, int nb, const void *b)
{
    return compareTexts(reader(static_cast<const unsigned char *>(a), na),
                        reader(static_cast<const unsigned char *>(b), nb));
}

Utf8Reader valueReader(sqlite3_value *v)
{
    const unsigned char *t = sqlite3_value_text(v);
    return reader(t, sqlite3_value_bytes(v));
}

void likeDeletePattern(void *p) { delete static_cast<LikePattern *>(p); }

void fnLike(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    auto *pat = static_cast<LikePattern *>(sqlite3_get_auxdata(ctx, 0));
    if (!pat) {
        pat = new LikePattern(compileLike(valueReader(argv[0])));
        sqlite3_set_auxdata(ctx, 0, pat, likeDeletePattern);
        pat = static_cast<LikePattern *>(sqlite3_get_auxdata(ctx, 0));
        if (!pat) { // SQLite chose not to keep it (allocation failure path); compile again
            const LikePattern local = compileLike(valueReader(argv[0]));
            sqlite3_result_int(ctx, matchLike(local, valueReader(argv[1])) ? 1 : 0);
            return;
        }
    }
    sqlite3_result_int(ctx, matchLike(*pat, valueReader(argv[1])) ? 1 : 0);
}

void resultString(sqlite3_context *ctx, std::string &&s)
{
    sqlite3_result_text64(ctx, s.data(), s.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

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

void fnFold(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const unsigned char *text = sqlite3_value_text(argv[0]);
    const int bytes = sqlite3_value_bytes(argv[0]);
    if (!text)
        return sqlite3_result_error_nomem(ctx);
    // Usually the whole text takes the fast path. Short folds are handed over as transient:
    // SQLite copies them into the result register's own buffer, which it reuses from row to
    // row, so that an index build allocates nothing per row.
    unsigned char local[256];
    std::string big;
    unsigned char *buffer = local;
    if (size_t(bytes) > sizeof local) {
        big.resize(size_t(bytes));
        buffer = reinterpret_cast<unsigned char *>(big.data());
    }
    const unsigned char *stop = foldFast(text, text + bytes, buffer);
    if (stop == text + bytes) {
        sqlite3_result_text64(ctx, reinterpret_cast<const char *>(buffer), sqlite3_uint64(bytes), SQLITE_TRANSIENT,
                              SQLITE_UTF8);
        return;
    }
    std::string out(reinterpret_cast<const char *>(buffer), size_t(stop - text));
    foldGeneral({stop, text + bytes}, out);
    resultString(ctx, std::move(out));
}

void fnPrefixLo(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    std::string out;
    foldedLiteralPrefix(valueReader(argv[0]), [&](char32_t c) { appendUtf8(out, c); });
    resultString(ctx, std::move(out));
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

void fnPrefixHi(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    std::vector<char32_t> cps;
    foldedLiteralPrefix(valueReader(argv[0]), [&](char32_t c) { cps.push_back(c); });
    if (!incrementPrefix(cps)) {
        // No upper bound: any blob sorts above every text.
        sqlite3_result_blob(ctx, "", 0, SQLITE_STATIC);
        return;
    }
    std::string out;
    for (char32_t c : cps)
        appendUtf8(out, c);
    resultString(ctx, std::move(out));
}

QString valueText(sqlite3_value *v)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

void resultQString(sqlite3_context *ctx, const QString &s)
{
    const QByteArray u = s.toUtf8();
    sqlite3_result_text64(ctx, u.constData(), sqlite3_uint64(u.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
}

void fnUcase(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    resultQString(ctx, valueText(argv[0]).toUpper());
}

void fnLcase(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    resultQString(ctx, valueText(argv[0]).toLower());
}

// Text of a value as Jet converts it: whole numbers without a fraction, others with up to 15
// significant digits.
std::string jetText(sqlite3_value *v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return std::to_string(sqlite3_value_int64(v));
    case SQLITE_FLOAT: {
        const double d = sqlite3_value_double(v);
        char buf[64];
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
            std::snprintf(buf, sizeof buf, "%.0f", d);
        else
            std::snprintf(buf, sizeof buf, "%.15g", d);
        return buf;
    }
    case SQLITE_NULL:
        return {};
    default:
        return std::string(reinterpret_cast<const char *>(sqlite3_value_text(v)), size_t(sqlite3_value_bytes(v)));
    }
}

// a & b: null counts as empty; null only when both are null.
void fnConcat(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    std::string out;
    bool any = false;
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            continue;
        any = true;
        out += jetText(argv[i]);
    }
    if (!any)
        return sqlite3_result_null(ctx);
    resultString(ctx, std::move(out));
}

void fnCstr(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    resultString(ctx, jetText(argv[0]));
}

// Right(s, n): the last n characters.
void fnRight(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    const sqlite3_int64 n = sqlite3_value_int64(argv[1]);
    if (n < 0)
        return sqlite3_result_error(ctx, "Неверный аргумент функции Right", -1);
    const std::string s = jetText(argv[0]);
    // Walk back n code points.
    size_t pos = s.size();
    sqlite3_int64 left = n;
    while (pos > 0 && left > 0) {
        --pos;
        while (pos > 0 && (static_cast<unsigned char>(s[pos]) & 0xC0) == 0x80)
            --pos;
        --left;
    }
    sqlite3_result_text64(ctx, s.data() + pos, s.size() - pos, SQLITE_TRANSIENT, SQLITE_UTF8);
}

bool numericArg(sqlite3_value *v, double *out)
{
    switch (sqlite3_value_numeric_type(v)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        *out = sqlite3_value_double(v);
        return true;
    default:
        return false;
    }
}

template<int Part>
void fnDatePart(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    double d;
    if (!numericArg(argv[0], &d) || !jet::isValidJetDate(d))
        return sqlite3_result_null(ctx);
    const jet::DateParts p = jet::fromJetDate(d);
    int v = 0;
    switch (Part) {
    case 0: v = p.year; break;
    case 1: v = p.month; break;
    case 2: v = p.day; break;
    case 3: v = p.msecOfDay / 3600000; break;
    case 4: v = p.msecOfDay / 60000 % 60; break;
    default: v = p.msecOfDay / 1000 % 60; break;
    }
    sqlite3_result_int(ctx, v);
}

// Int: largest whole number not above x; Fix: x without its fraction.
template<bool Floor>
void fnInt(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const int t = sqlite3_value_numeric_type(argv[0]);
    if (t == SQLITE_INTEGER)
        return sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
    if (t != SQLITE_FLOAT)
        return sqlite3_result_null(ctx);
    const double d = sqlite3_value_double(argv[0]);
    sqlite3_result_double(ctx, Floor ? std::floor(d) : std::trunc(d));
}

// CInt/CLng: rounding half to even, as Jet does; a number beyond the whole numbers SQLite
// holds stops the statement, as Jet's overflow does.
void fnRoundEven(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const int t = sqlite3_value_numeric_type(argv[0]);
    if (t == SQLITE_INTEGER)
        return sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
    if (t != SQLITE_FLOAT)
        return sqlite3_result_null(ctx);
    const double rounded = std::nearbyint(sqlite3_value_double(argv[0]));
    if (!(rounded >= -0x1p63 && rounded < 0x1p63))
        return sqlite3_result_error(ctx, "Переполнение", -1);
    sqlite3_result_int64(ctx, sqlite3_int64(rounded));
}

void fnSgn(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    double d;
    if (!numericArg(argv[0], &d))
        return sqlite3_result_null(ctx);
    sqlite3_result_int(ctx, d > 0 ? 1 : d < 0 ? -1 : 0);
}

void fnPow(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    double a, b;
    if (!numericArg(argv[0], &a) || !numericArg(argv[1], &b))
        return sqlite3_result_null(ctx);
    sqlite3_result_double(ctx, std::pow(a, b));
}

// The right operand of /, \ and Mod: Jet stops the statement on a zero divisor where SQLite
// would give null.
void fnDivisor(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    double d;
    if (numericArg(argv[0], &d) && d == 0)
        return sqlite3_result_error(ctx, "Деление на ноль", -1);
    sqlite3_result_value(ctx, argv[0]);
}

// Val: the number at the start of a text (blanks ignored), 0 when there is none.
void fnVal(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    std::string s = jetText(argv[0]);
    std::string compact;
    for (char c : s)
        if (c != ' ' && c != '\t')
            compact += c;
    char *end = nullptr;
    const double d = std::strtod(compact.c_str(), &end);
    if (end == compact.c_str())
        return sqlite3_result_int(ctx, 0);
    if (d == std::floor(d) && std::fabs(d) < 9e15)
        return sqlite3_result_int64(ctx, sqlite3_int64(d));
    sqlite3_result_double(ctx, d);
}

// InStr([start,] text, sought): 1-based position, 0 when absent; case-insensitive.
void fnInstr(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    int start = 1;
    int base = 0;
    if (argc == 3) {
        if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
            return sqlite3_result_null(ctx);
        start = sqlite3_value_int(argv[0]);
        base = 1;
        if (start < 1)
            return sqlite3_result_error(ctx, "Неверный аргумент функции InStr", -1);
    }
    if (sqlite3_value_type(argv[base]) == SQLITE_NULL || sqlite3_value_type(argv[base + 1]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    const QString text = valueText(argv[base]);
    const QString sought = valueText(argv[base + 1]);
    if (start > text.size() + 1)
        return sqlite3_result_int(ctx, 0);
    const qsizetype at = text.indexOf(sought, start - 1, Qt::CaseInsensitive);
    sqlite3_result_int64(ctx, at < 0 ? 0 : at + 1);
}

void fnNow(sqlite3_context *ctx, int, sqlite3_value **)
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    sqlite3_result_double(ctx, jet::toJetDate(d.year(), d.month(), d.day(), now.time().msecsSinceStartOfDay()));
}

void fnDate(sqlite3_context *ctx, int, sqlite3_value **)
{
    const QDate d = QDate::currentDate();
    sqlite3_result_double(ctx, jet::toJetDate(d.year(), d.month(), d.day()));
}

// First / Last: the value of the first / last row of the group, null included.
template<bool Last>
void aggStep(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    auto **slot = static_cast<sqlite3_value **>(sqlite3_aggregate_context(ctx, sizeof(sqlite3_value *) + 1));
    if (!slot)
        return sqlite3_result_error_nomem(ctx);
    bool &seen = *reinterpret_cast<bool *>(reinterpret_cast<char *>(slot) + sizeof(sqlite3_value *));
    if (seen && !Last)
        return;
    sqlite3_value_free(*slot);
    *slot = sqlite3_value_dup(argv[0]);
    seen = true;
}

void aggFinal(sqlite3_context *ctx)
{
    auto **slot = static_cast<sqlite3_value **>(sqlite3_aggregate_context(ctx, 0));
    if (!slot || !*slot)
        return sqlite3_result_null(ctx);
    sqlite3_result_value(ctx, *slot);
    sqlite3_value_free(*slot);
    *slot = nullptr;
}

} // namespace

bool registerJetFunctions(sqlite3 *db, QString *error)
{
    const int pure = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    const int volatileFn = SQLITE_UTF8 | SQLITE_INNOCUOUS;
    struct Scalar
    {
        const char *name;
        int args;
        void (*fn)(sqlite3_context *, int, sqlite3_value **);
        int flags;
    };
    const Scalar scalars[] = {
        {"jet_like", 2, fnLike, pure},
        {"jet_fold", 1, fnFold, pure},
        {"jet_prefix_lo", 1, fnPrefixLo, pure},
        {"jet_prefix_hi", 1, fnPrefixHi, pure},
        {"jet_ucase", 1, fnUcase, pure},
        {"jet_lcase", 1, fnLcase, pure},
        {"jet_concat", -1, fnConcat, pure},
        {"jet_cstr", 1, fnCstr, pure},
        {"jet_right", 2, fnRight, pure},
        {"jet_year", 1, fnDatePart<0>, pure},
        {"jet_month", 1, fnDatePart<1>, pure},
        {"jet_day", 1, fnDatePart<2>, pure},
        {"jet_hour", 1, fnDatePart<3>, pure},
        {"jet_minute", 1, fnDatePart<4>, pure},
        {"jet_second", 1, fnDatePart<5>, pure},
        {"jet_int", 1, fnInt<true>, pure},
        {"jet_fix", 1, fnInt<false>, pure},
        {"jet_cint", 1, fnRoundEven, pure},
        {"jet_sgn", 1, fnSgn, pure},
        {"jet_pow", 2, fnPow, pure},
        {"jet_divisor", 1, fnDivisor, pure},
        {"jet_val", 1, fnVal, pure},
        {"jet_instr", 2, fnInstr, pure},
        {"jet_instr", 3, fnInstr, pure},
        {"jet_now", 0, fnNow, volatileFn},
        {"jet_date", 0, fnDate, volatileFn},
    };
    auto fail = [&](const char *what) {
        if (error)
            *error = QStringLiteral("SQLite: %1: %2").arg(QLatin1String(what), QString::fromUtf8(sqlite3_errmsg(db)));
        return false;
    };
    if (sqlite3_create_collation_v2(db, "JET", SQLITE_UTF8, nullptr, jetCollation, nullptr) != SQLITE_OK)
        return fail("JET");
    for (const Scalar &s : scalars)
        if (sqlite3_create_function_v2(db, s.name, s.args, s.flags, nullptr, s.fn, nullptr, nullptr, nullptr) != SQLITE_OK)
            return fail(s.name);
    if (sqlite3_create_function_v2(db, "jet_first", 1, SQLITE_UTF8 | SQLITE_INNOCUOUS, nullptr, nullptr,
                                   aggStep<false>, aggFinal, nullptr) != SQLITE_OK)
        return fail("jet_first");
    if (sqlite3_create_function_v2(db, "jet_last", 1, SQLITE_UTF8 | SQLITE_INNOCUOUS, nullptr, nullptr,
                                   aggStep<true>, aggFinal, nullptr) != SQLITE_OK)
        return fail("jet_last");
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
    return matchLike(compileLike(reader(pattern)), reader(text));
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
