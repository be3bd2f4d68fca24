#pragma once
// The tokens of a Jet statement, and the tests on them the parser and the emitter share.
// Tokens view the statement's text, which must outlive them.

#include "db/base/error.h"

#include <QString>
#include <QStringView>
#include <cstdint>
#include <vector>

namespace lineo::jetsql {

enum class Tok : uint8_t { End, Ident, Bracket, String, Number, Date, Param, Op };

enum Kw : uint8_t {
    K_NONE,
    K_ALL,
    K_AND,
    K_AS,
    K_ASC,
    K_BETWEEN,
    K_BY,
    K_CROSS,
    K_DESC,
    K_DISTINCT,
    K_DISTINCTROW,
    K_EQV,
    K_EXISTS,
    K_FALSE,
    K_FROM,
    K_FULL,
    K_GROUP,
    K_HAVING,
    K_IMP,
    K_IN,
    K_INNER,
    K_IS,
    K_JOIN,
    K_LEFT,
    K_LIKE,
    K_MOD,
    K_NO,
    K_NOT,
    K_NULL,
    K_ON,
    K_OR,
    K_ORDER,
    K_OUTER,
    K_PERCENT,
    K_RIGHT,
    K_SELECT,
    K_TOP,
    K_TRUE,
    K_UNION,
    K_WHERE,
    K_XOR,
    K_YES,
};

struct Token
{
    Tok type = Tok::End;
    QStringView text; // Ident/Bracket: the name; String/Date: inside the delimiters; Param: name
    int pos = 0;
    char16_t quote = 0; // String: the delimiter
    Kw kw = K_NONE;     // Ident: the keyword it spells, if any
};

// The statement's tokens, ending with one of type End. Throws SqlError on an unclosed literal,
// bracket or date and on a character the dialect does not know.
std::vector<Token> tokenize(const QString &src);

// «text», as messages quote a part of the statement.
QString quoteForMessage(QStringView s);

// Numbers are written in ASCII digits only (SQLite reads no others).
inline bool isDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}
// Throws SqlError(message).
[[noreturn]] void fail(const QString &message);

// The tests below are inline: the parser asks them of the current token at every level of
// precedence.

// ASCII keyword test, case-insensitive; kw is lower case.
inline bool isWord(const Token &t, const char *kw)
{
    if (t.type != Tok::Ident)
        return false;
    const qsizetype n = t.text.size();
    qsizetype i = 0;
    for (; kw[i]; ++i) {
        if (i >= n)
            return false;
        const char16_t c = t.text[i].unicode();
        if (c >= 128 || char((c | 0x20)) != kw[i])
            return false;
    }
    return i == n;
}

inline bool isKw(const Token &t, Kw k)
{
    return t.kw == k;
}

inline bool isOp(const Token &t, const char *op)
{
    if (t.type != Tok::Op)
        return false;
    const qsizetype n = t.text.size();
    qsizetype i = 0;
    for (; op[i]; ++i)
        if (i >= n || t.text[i].unicode() != char16_t(op[i]))
            return false;
    return i == n;
}

// Words that end an expression or a name and never start a primary.
inline bool isReserved(const Token &t)
{
    switch (t.kw) {
    case K_NONE:
    case K_NULL:
    case K_TRUE:
    case K_FALSE:
    case K_YES:
    case K_NO:
    case K_EXISTS:
    case K_PERCENT:
        return false;
    default:
        return true;
    }
}

} // namespace lineo::jetsql
