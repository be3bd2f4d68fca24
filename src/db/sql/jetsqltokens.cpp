/*
 * Cuts the text of a statement into tokens for the parser. tokenize runs once from left to right
 * and picks the kind of token by its first character; identifiers also pass through keywordOf,
 * which finds keywords in tables computed at compile time. Token texts are views into the source
 * with no copy made, so the source string must outlive them. Input that forms no token throws
 * SqlError through fail, with a position counted from 1.
 */
#include "jetsqltokens.h"

#include <array>
#include <cctype>
#include <cstring>
#include <iterator>

using namespace Qt::StringLiterals;

namespace lineo::jetsql {

namespace {

// The index of a word is its Kw value, as keywordOf casts one to the other, so the order must
// match that enum. Words must be lower case and sorted at least by first letter, or the ranges
// below miss some.
constexpr const char *keywordText[] = {
    "",
    "all",
    "and",
    "as",
    "asc",
    "between",
    "by",
    "cross",
    "desc",
    "distinct",
    "distinctrow",
    "eqv",
    "exists",
    "false",
    "from",
    "full",
    "group",
    "having",
    "imp",
    "in",
    "inner",
    "is",
    "join",
    "left",
    "like",
    "mod",
    "no",
    "not",
    "null",
    "on",
    "or",
    "order",
    "outer",
    "percent",
    "right",
    "select",
    "top",
    "true",
    "union",
    "where",
    "xor",
    "yes",
};

constexpr int KeywordCount = int(std::size(keywordText));

constexpr std::array<uint8_t, KeywordCount> keywordLengths = [] {
    std::array<uint8_t, KeywordCount> lengths{};
    for (int k = 0; k < KeywordCount; ++k)
        while (keywordText[k][lengths[size_t(k)]])
            ++lengths[size_t(k)];
    return lengths;
}();

// The keywords starting with letter c are [keywordsFrom[c - 'a'], keywordsFrom[c - 'a' + 1]):
// keywordText is in alphabetical order after its empty first entry.
constexpr std::array<uint8_t, 27> keywordsFrom = [] {
    // Counting starts at 1 to skip the empty entry. For b the range is 5 to 7, holding "between"
    // and "by"; a letter without keywords gets an empty range, and the 27th entry closes that of
    // z.
    std::array<uint8_t, 27> from{};
    int k = 1;
    for (int letter = 0; letter < 26; ++letter) {
        from[size_t(letter)] = uint8_t(k);
        while (k < KeywordCount && keywordText[k][0] == 'a' + letter)
            ++k;
    }
    from[26] = uint8_t(k);
    return from;
}();

// Finds a keyword regardless of case, or returns K_NONE. Only words with the same first letter are
// tried, and the length is compared before the bytes.
Kw keywordOf(QStringView text)
{
    const qsizetype n = text.size();
    // The shortest keywords have 2 letters and the longest, "distinctrow", has 11. This limit also
    // keeps the copy within buf, so a longer keyword needs both enlarged.
    if (n < 2 || n > 11)
        return K_NONE;
    char buf[12];
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 128)
            return K_NONE;
        buf[i] = char(c >= 'A' && c <= 'Z' ? c + 32 : c);
    }
    const int letter = buf[0] - 'a';
    // An underscore is a valid first character of a name but lies outside a to z, and would index
    // before the table.
    if (letter < 0 || letter >= 26)
        return K_NONE;
    for (int k = keywordsFrom[size_t(letter)]; k < keywordsFrom[size_t(letter) + 1]; ++k)
        if (keywordLengths[size_t(k)] == n && std::memcmp(buf, keywordText[k], size_t(n)) == 0)
            return Kw(k);
    return K_NONE;
}

// ASCII is settled by plain comparisons; only other characters need Qt's Unicode tables, which let
// names be written in Cyrillic, for example.
inline bool isIdentStart(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 128)
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_';
    return c.isLetter();
}

inline bool isIdentPart(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 128)
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
    // Combining marks are accepted inside a name so that a letter stored as base plus accent does
    // not split it.
    return c.isLetterOrNumber() || c.category() == QChar::Mark_NonSpacing;
}

} // namespace

QString quoteForMessage(QStringView s)
{
    return u"«"_s + s.toString() + u"»"_s;
}

[[noreturn]] void fail(const QString &message)
{
    throw SqlError(message);
}

std::vector<Token> tokenize(const QString &src)
{
    // SQLite ends a statement text at a zero character, even inside a literal.
    if (const qsizetype zero = src.indexOf(QChar(0)); zero >= 0)
        fail(u"Недопустимый символ с кодом 0 в тексте запроса (позиция %1)."_s.arg(zero + 1));
    std::vector<Token> toks;
    toks.reserve(size_t(src.size() / 4 + 8));
    const QChar *d = src.constData();
    const int n = int(src.size());
    int i = 0;
    auto view = [&](int from, int to) { return QStringView(d + from, to - from); };
    while (i < n) {
        const QChar c = d[i];
        if (c.unicode() == ' ' || c.unicode() == '\n' || c.unicode() == '\r' || c.unicode() == '\t' || (c.unicode() >= 128 && c.isSpace())) {
            ++i;
            continue;
        }
        // Written in place: a token copied in right after its fields were stored stalls the copy.
        Token &t = toks.emplace_back();
        t.pos = i;
        if (isIdentStart(c)) {
            int j = i + 1;
            while (j < n && isIdentPart(d[j]))
                ++j;
            t.type = Tok::Ident;
            t.text = view(i, j);
            t.kw = keywordOf(t.text);
            i = j;
        } else if (isDigit(c) || (c == u'.' && i + 1 < n && isDigit(d[i + 1]))) {
            int j = i;
            while (j < n && isDigit(d[j]))
                ++j;
            if (j < n && d[j] == u'.') {
                ++j;
                while (j < n && isDigit(d[j]))
                    ++j;
            }
            // The exponent is taken only if a digit follows, after an optional sign. "1e5" is one
            // number, while "1e" gives the number 1 and leaves e to start a name.
            if (j < n && (d[j] == u'e' || d[j] == u'E')) {
                int k = j + 1;
                if (k < n && (d[k] == u'+' || d[k] == u'-'))
                    ++k;
                if (k < n && isDigit(d[k])) {
                    while (k < n && isDigit(d[k]))
                        ++k;
                    j = k;
                }
            }
            t.type = Tok::Number;
            t.text = view(i, j);
            i = j;
        } else if (c == u'"' || c == u'\'') {
            int j = i + 1;
            for (;;) {
                if (j >= n)
                    fail(u"Незакрытая строка в тексте запроса (позиция %1)."_s.arg(i + 1));
                // A doubled quote is part of the string and does not end it. The text keeps both
                // characters, so 'it''s' yields it''s, and t.quote tells the reader of the token
                // which character was doubled.
                if (d[j] == c) {
                    if (j + 1 < n && d[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            t.type = Tok::String;
            t.quote = c.unicode();
            t.text = view(i + 1, j);
            i = j + 1;
        } else if (c == u'[') {
            int j = i + 1;
            // The first "]" closes the name, with no way to escape it. No keyword is looked up, so
            // [Order] stays a name.
            while (j < n && d[j] != u']')
                ++j;
            if (j >= n)
                fail(u"Незакрытая квадратная скобка в тексте запроса (позиция %1)."_s.arg(i + 1));
            t.type = Tok::Bracket;
            t.text = view(i + 1, j);
            i = j + 1;
        } else if (c == u'#') {
            int j = i + 1;
            // Anything up to the next # is taken as it stands; the parser's parseDate checks the
            // content.
            while (j < n && d[j] != u'#')
                ++j;
            if (j >= n)
                fail(u"Незакрытая дата (#) в тексте запроса (позиция %1)."_s.arg(i + 1));
            t.type = Tok::Date;
            t.text = view(i + 1, j);
            i = j + 1;
        } else if (c == u':' && i + 1 < n && isIdentStart(d[i + 1])) {
            int j = i + 2;
            while (j < n && isIdentPart(d[j]))
                ++j;
            t.type = Tok::Param;
            t.text = view(i + 1, j);
            i = j;
        } else if (c == u'?') {
            // A positional parameter has no name, hence the null view.
            t.type = Tok::Param;
            t.text = QStringView();
            ++i;
        } else if (c == u'&' && i + 1 < n && (d[i + 1] == u'H' || d[i + 1] == u'h') && i + 2 < n
                   && d[i + 2].unicode() < 128 && std::isxdigit(d[i + 2].unicode())) {
            // "&" starts a hexadecimal number only with H and a hex digit right behind it: &HFF is
            // one number, whereas in a&Hour it is the concatenation operator. Testing for ASCII
            // first matters because isxdigit is undefined for values beyond a byte. The text keeps
            // its &H prefix.
            int j = i + 2;
            while (j < n && d[j].unicode() < 128 && std::isxdigit(d[j].unicode()))
                ++j;
            t.type = Tok::Number;
            t.text = view(i, j);
            i = j;
        } else {
            t.type = Tok::Op;
            int len = 1;
            if (i + 1 < n) {
                const QChar c2 = d[i + 1];
                // Two-character operators are tried first, or "<=" would come out as "<" and "=".
                if ((c == u'<' && (c2 == u'>' || c2 == u'=')) || (c == u'>' && c2 == u'=') || (c == u'!' && c2 == u'='))
                    len = 2;
            }
            auto single = [](char16_t u) {
                switch (u) {
                case '=': case '<': case '>': case '+': case '-': case '*': case '/': case '\\':
                case '^': case '&': case '(': case ')': case ',': case '.': case ';': case '!':
                    return true;
                default:
                    return false;
                }
            };
            if (len == 1 && !single(c.unicode()))
                fail(u"Недопустимый символ %1 в тексте запроса (позиция %2)."_s.arg(quoteForMessage(QStringView(d + i, 1))).arg(i + 1));
            t.text = view(i, i + len);
            i += len;
        }
    }
    // The End token closes every list, even for empty text, so the parser can read the current
    // token without checking bounds. Its position is the length of the text.
    Token &end = toks.emplace_back();
    end.type = Tok::End;
    end.pos = n;
    return toks;
}

} // namespace lineo::jetsql
