#include "jetsql.h"

#include "sqlfunctions.h"

#include <QDate>

#include <cctype>
#include <cstring>
#include <deque>

// Jet statement -> SQLite statement over the working copy.
//
// The text is tokenized and parsed into a small tree (queries, SELECT cores, FROM trees and
// expressions), then written out with Jet's meaning:
//  - names of the catalog are matched case-insensitively and written canonical and quoted;
//    aliases are folded, so N1 and n1 are one alias;
//  - "text" and 'text' become SQLite literals, #date# the Jet day number, true/false -1/0;
//  - :name becomes ?N, one number per occurrence;
//  - LIKE becomes jet_like (with the prefix-index form on folded-indexed columns), & becomes
//    jet_concat, Jet functions map to SQLite or jet_* functions;
//  - boolean expressions used as values give -1/0 as Jet's do;
//  - the row order is made fixed: without ORDER BY rows come in the stored order of the FROM
//    tables (rowid keys), explicit ORDER BY gets those keys as tie-breakers, GROUP BY orders by
//    its keys, DISTINCT and UNION by the result columns; every text key sorts with COLLATE JET;
//    comma-joined tables whose rows need only that stored order are read first table outermost
//    (CROSS JOIN) unless a term filters the later tables alone;
//  - unnamed result expressions are named Expr1000, Expr1001, ... as Jet names them.

using namespace Qt::StringLiterals;

namespace lineo {

namespace {

// --- tokens -----------------------------------------------------------------------------------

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

const char *const keywordText[] = {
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


struct Token
{
    Tok type = Tok::End;
    QStringView text; // Ident/Bracket: the name; String/Date: inside the delimiters; Param: name
    int pos = 0;
    char16_t quote = 0; // String: the delimiter
    Kw kw = K_NONE;     // Ident: the keyword it spells, if any
};

QString quoteForMessage(QStringView s)
{
    return u"«"_s + s.toString() + u"»"_s;
}

[[noreturn]] void fail(const QString &message)
{
    throw SqlError(message);
}

Kw keywordOf(QStringView text)
{
    if (text.size() > 11)
        return K_NONE;
    char buf[12];
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 128)
            return K_NONE;
        buf[i] = char(c >= 'A' && c <= 'Z' ? c + 32 : c);
    }
    buf[text.size()] = 0;
    // keywordText is in alphabetical order after its empty first entry.
    int lo = 1;
    int hi = int(sizeof keywordText / sizeof keywordText[0]) - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int c = std::strcmp(buf, keywordText[mid]);
        if (c == 0)
            return Kw(mid);
        if (c < 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return K_NONE;
}

// Numbers are written in ASCII digits only (SQLite reads no others).
inline bool isDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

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
    return c.isLetterOrNumber() || c.category() == QChar::Mark_NonSpacing;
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
        Token t;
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
            while (j < n && d[j] != u']')
                ++j;
            if (j >= n)
                fail(u"Незакрытая квадратная скобка в тексте запроса (позиция %1)."_s.arg(i + 1));
            t.type = Tok::Bracket;
            t.text = view(i + 1, j);
            i = j + 1;
        } else if (c == u'#') {
            int j = i + 1;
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
            t.type = Tok::Param;
            t.text = QStringView();
            ++i;
        } else if (c == u'&' && i + 1 < n && (d[i + 1] == u'H' || d[i + 1] == u'h') && i + 2 < n
                   && d[i + 2].unicode() < 128 && std::isxdigit(d[i + 2].unicode())) {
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
        toks.push_back(t);
    }
    Token end;
    end.type = Tok::End;
    end.pos = n;
    toks.push_back(end);
    return toks;
}

// ASCII keyword test, case-insensitive; kw is lower case.
bool isWord(const Token &t, const char *kw)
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

bool isOp(const Token &t, const char *op)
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
bool isReserved(const Token &t)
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

// --- tree -------------------------------------------------------------------------------------

enum class NK : uint8_t {
    Number, String, Date, Param, Null, Bool, Column, Star, Func,
    Neg, Binary, Not, IsNull, Like, Between, In, InQuery, Exists, Subquery
};
enum class Op : uint8_t { Imp, Eqv, Xor, Or, And, Eq, Ne, Lt, Le, Gt, Ge, Concat, Add, Sub, Mod, IntDiv, Mul, Div, Pow };

struct Node
{
    NK kind = NK::Null;
    Op op = Op::Add;
    bool negated = false;
    int a = -1, b = -1, c = -1;
    int argBegin = 0, argCount = 0;
    int query = -1;
    int tok = -1;     // literal / name / function token
    int qualTok = -1; // qualifier of a column or star
    int param = -1;   // parameter occurrence
    double value = 0; // date literal, boolean
};

struct SelectItem
{
    int expr = -1;
    int aliasTok = -1;
};

struct OrderItem
{
    int expr = -1;
    bool desc = false;
};

struct FromNode
{
    bool join = false;
    int tableTok = -1; // table
    int aliasTok = -1;
    int joinType = 0;  // 0 inner, 1 left, 2 right
    int left = -1, right = -1, on = -1;
    bool parenthesized = false;
};

struct Core
{
    bool distinct = false;
    int topTok = -1;
    bool topPercent = false;
    std::vector<SelectItem> items;
    std::vector<int> from; // FromNode roots, comma separated
    int where = -1;
    std::vector<int> groupBy;
    int having = -1;
    std::vector<OrderItem> orderBy;
    int selectTok = -1;
};

struct Query
{
    std::vector<int> cores;
    std::vector<bool> unionAll; // between cores[i] and cores[i+1]
    std::vector<OrderItem> orderBy;
};

class Parser
{
public:
    explicit Parser(const QString &src) : m_src(src), m_toks(tokenize(src))
    {
        m_nodes.reserve(m_toks.size());
    }

    int parseStatement()
    {
        const int q = parseQuery();
        while (isOp(cur(), ";"))
            ++m_i;
        if (cur().type != Tok::End)
            syntaxError();
        return q;
    }

    const std::vector<Token> &toks() const { return m_toks; }
    const std::vector<Node> &nodes() const { return m_nodes; }
    const std::vector<int> &args() const { return m_args; }
    const std::vector<Core> &cores() const { return m_cores; }
    const std::vector<Query> &queries() const { return m_queries; }
    const std::vector<FromNode> &froms() const { return m_froms; }
    const std::vector<QStringView> &params() const { return m_params; }

private:
    const Token &cur() const { return m_toks[m_i]; }
    const Token &peek(int k = 1) const { return m_toks[std::min(m_i + size_t(k), m_toks.size() - 1)]; }

    [[noreturn]] void syntaxError() const
    {
        const Token &t = cur();
        if (t.type == Tok::End)
            fail(u"Синтаксическая ошибка: запрос неожиданно закончился."_s);
        const int len = int(std::min<qsizetype>(24, m_src.size() - t.pos));
        fail(u"Синтаксическая ошибка в запросе около %1 (позиция %2)."_s
                 .arg(quoteForMessage(QStringView(m_src).mid(t.pos, len)))
                 .arg(t.pos + 1));
    }

    bool acceptWord(Kw w)
    {
        if (cur().kw == w) {
            ++m_i;
            return true;
        }
        return false;
    }
    bool acceptOp(const char *o)
    {
        if (isOp(cur(), o)) {
            ++m_i;
            return true;
        }
        return false;
    }
    void expectWord(Kw w)
    {
        if (!acceptWord(w))
            syntaxError();
    }
    void expectOp(const char *o)
    {
        if (!acceptOp(o))
            syntaxError();
    }

    // The parser and every walk over the tree recurse: nesting and tree height are bounded so that
    // a pathological statement fails with a message instead of exhausting the stack.
    static constexpr int MaxNesting = 200;
    static constexpr int MaxHeight = 1000;

    [[noreturn]] void tooDeep() const
    {
        fail(u"Запрос слишком сложен: вложенность выражений, подзапросов или соединений превышает %1 (позиция %2)."_s
                 .arg(MaxNesting)
                 .arg(cur().pos + 1));
    }

    struct Nesting
    {
        explicit Nesting(Parser *p) : m_p(p)
        {
            if (++m_p->m_depth > MaxNesting)
                m_p->tooDeep();
        }
        ~Nesting() { --m_p->m_depth; }
        Nesting(const Nesting &) = delete;
        Nesting &operator=(const Nesting &) = delete;
        Parser *m_p;
    };

    int add(const Node &n)
    {
        int height = 0;
        for (int child : {n.a, n.b, n.c})
            if (child >= 0)
                height = std::max(height, m_heights[size_t(child)]);
        for (int k = 0; k < n.argCount; ++k)
            height = std::max(height, m_heights[size_t(m_args[size_t(n.argBegin + k)])]);
        if (++height > MaxHeight)
            fail(u"Запрос слишком сложен: в выражении больше %1 уровней операций (позиция %2)."_s.arg(MaxHeight).arg(cur().pos + 1));
        m_nodes.push_back(n);
        m_heights.push_back(height);
        return int(m_nodes.size()) - 1;
    }

    bool atSelectStart() const
    {
        // SELECT or ( SELECT ...
        size_t k = m_i;
        while (isOp(m_toks[k], "("))
            ++k;
        return isKw(m_toks[k], K_SELECT);
    }

    int parseQuery()
    {
        Query q;
        q.cores.push_back(parseCoreOrParen());
        while (isKw(cur(), K_UNION)) {
            ++m_i;
            const bool all = acceptWord(K_ALL);
            q.unionAll.push_back(all);
            q.cores.push_back(parseCoreOrParen());
        }
        if (isKw(cur(), K_ORDER)) {
            std::vector<OrderItem> order = parseOrderBy();
            if (q.cores.size() == 1)
                m_cores[size_t(q.cores[0])].orderBy = std::move(order);
            else
                q.orderBy = std::move(order);
        }
        m_queries.push_back(std::move(q));
        return int(m_queries.size()) - 1;
    }

    int parseCoreOrParen()
    {
        const Nesting nesting(this);
        if (isOp(cur(), "(")) {
            ++m_i;
            const int core = parseCoreOrParen();
            if (isKw(cur(), K_ORDER))
                m_cores[size_t(core)].orderBy = parseOrderBy();
            expectOp(")");
            return core;
        }
        return parseCore();
    }

    std::vector<OrderItem> parseOrderBy()
    {
        expectWord(K_ORDER);
        expectWord(K_BY);
        std::vector<OrderItem> items;
        do {
            OrderItem it;
            it.expr = parseExpr();
            if (acceptWord(K_DESC))
                it.desc = true;
            else
                acceptWord(K_ASC);
            items.push_back(it);
        } while (acceptOp(","));
        return items;
    }

    int parseCore()
    {
        Core c;
        c.selectTok = int(m_i);
        expectWord(K_SELECT);
        if (acceptWord(K_DISTINCT))
            c.distinct = true;
        else if (!acceptWord(K_DISTINCTROW))
            acceptWord(K_ALL);
        if (acceptWord(K_TOP)) {
            if (cur().type != Tok::Number)
                syntaxError();
            c.topTok = int(m_i++);
            if (acceptWord(K_PERCENT))
                c.topPercent = true;
        }
        do {
            SelectItem it;
            it.expr = parseExpr(true);
            if (acceptWord(K_AS)) {
                if (cur().type != Tok::Ident && cur().type != Tok::Bracket && cur().type != Tok::String)
                    syntaxError();
                it.aliasTok = int(m_i++);
            }
            c.items.push_back(it);
        } while (acceptOp(","));
        if (acceptWord(K_FROM)) {
            do {
                c.from.push_back(parseJoin());
            } while (acceptOp(","));
        }
        if (acceptWord(K_WHERE))
            c.where = parseExpr();
        if (isKw(cur(), K_GROUP)) {
            ++m_i;
            expectWord(K_BY);
            do {
                c.groupBy.push_back(parseExpr());
            } while (acceptOp(","));
        }
        if (acceptWord(K_HAVING))
            c.having = parseExpr();
        m_cores.push_back(std::move(c));
        return int(m_cores.size()) - 1;
    }

    int parseJoin()
    {
        int left = parseFromPrimary();
        for (int joins = 0;; ++joins) {
            if (joins > MaxNesting)
                tooDeep();
            int type;
            if (isKw(cur(), K_INNER)) {
                type = 0;
            } else if (isKw(cur(), K_LEFT)) {
                type = 1;
            } else if (isKw(cur(), K_RIGHT)) {
                type = 2;
            } else if (isKw(cur(), K_JOIN)) {
                fail(u"JOIN без INNER, LEFT или RIGHT недопустим (позиция %1)."_s.arg(cur().pos + 1));
            } else {
                break;
            }
            ++m_i;
            if (type != 0)
                acceptWord(K_OUTER);
            expectWord(K_JOIN);
            FromNode j;
            j.join = true;
            j.joinType = type;
            j.left = left;
            j.right = parseFromPrimary();
            expectWord(K_ON);
            j.on = parseExpr();
            m_froms.push_back(j);
            left = int(m_froms.size()) - 1;
        }
        return left;
    }

    int parseFromPrimary()
    {
        if (isOp(cur(), "(")) {
            const Nesting nesting(this);
            if (isKw(peek(), K_SELECT))
                fail(u"Подзапрос в предложении FROM не поддерживается (позиция %1)."_s.arg(cur().pos + 1));
            ++m_i;
            const int inner = parseJoin();
            expectOp(")");
            m_froms[size_t(inner)].parenthesized = true;
            return inner;
        }
        if ((cur().type != Tok::Ident || isReserved(cur())) && cur().type != Tok::Bracket)
            syntaxError();
        FromNode t;
        t.tableTok = int(m_i++);
        if (acceptWord(K_AS)) {
            if (cur().type != Tok::Ident && cur().type != Tok::Bracket)
                syntaxError();
            t.aliasTok = int(m_i++);
        } else if ((cur().type == Tok::Ident && !isReserved(cur())) || cur().type == Tok::Bracket) {
            t.aliasTok = int(m_i++);
        }
        m_froms.push_back(t);
        return int(m_froms.size()) - 1;
    }

    // Expressions, by Jet's precedence (lowest first).
    int parseExpr(bool selectItem = false)
    {
        m_selectItem = selectItem;
        return parseBinary(0);
    }

    int parseBinary(int level)
    {
        // 0 Imp, 1 Eqv, 2 Xor, 3 Or, 4 And
        static const Kw words[] = {K_IMP, K_EQV, K_XOR, K_OR, K_AND};
        static const Op ops[] = {Op::Imp, Op::Eqv, Op::Xor, Op::Or, Op::And};
        if (level == 5)
            return parseNot();
        int left = parseBinary(level + 1);
        while (isKw(cur(), words[level])) {
            ++m_i;
            Node n;
            n.kind = NK::Binary;
            n.op = ops[level];
            n.a = left;
            n.b = parseBinary(level + 1);
            left = add(n);
        }
        return left;
    }

    int parseNot()
    {
        if (acceptWord(K_NOT)) {
            const Nesting nesting(this);
            Node n;
            n.kind = NK::Not;
            n.a = parseNot();
            return add(n);
        }
        return parseComparison();
    }

    int parseComparison()
    {
        int left = parseConcat();
        for (;;) {
            const Token &t = cur();
            Op op;
            if (t.type == Tok::Op) {
                if (isOp(t, "="))
                    op = Op::Eq;
                else if (isOp(t, "<>") || isOp(t, "!="))
                    op = Op::Ne;
                else if (isOp(t, "<"))
                    op = Op::Lt;
                else if (isOp(t, "<="))
                    op = Op::Le;
                else if (isOp(t, ">"))
                    op = Op::Gt;
                else if (isOp(t, ">="))
                    op = Op::Ge;
                else
                    return left;
                ++m_i;
                Node n;
                n.kind = NK::Binary;
                n.op = op;
                n.a = left;
                n.b = parseConcat();
                left = add(n);
                continue;
            }
            if (isKw(t, K_IS)) {
                ++m_i;
                Node n;
                n.kind = NK::IsNull;
                n.negated = acceptWord(K_NOT);
                expectWord(K_NULL);
                n.a = left;
                left = add(n);
                continue;
            }
            bool negated = false;
            if (isKw(t, K_NOT) && (isKw(peek(), K_LIKE) || isKw(peek(), K_BETWEEN) || isKw(peek(), K_IN))) {
                negated = true;
                ++m_i;
            }
            if (acceptWord(K_LIKE)) {
                Node n;
                n.kind = NK::Like;
                n.negated = negated;
                n.a = left;
                n.b = parseConcat();
                left = add(n);
                continue;
            }
            if (acceptWord(K_BETWEEN)) {
                Node n;
                n.kind = NK::Between;
                n.negated = negated;
                n.a = left;
                n.b = parseConcat();
                expectWord(K_AND);
                n.c = parseConcat();
                left = add(n);
                continue;
            }
            if (acceptWord(K_IN)) {
                const Nesting nesting(this);
                expectOp("(");
                Node n;
                n.negated = negated;
                n.a = left;
                if (atSelectStart()) {
                    n.kind = NK::InQuery;
                    n.query = parseQuery();
                } else {
                    n.kind = NK::In;
                    std::vector<int> list;
                    do {
                        list.push_back(parseExpr());
                    } while (acceptOp(","));
                    n.argBegin = int(m_args.size());
                    n.argCount = int(list.size());
                    m_args.insert(m_args.end(), list.begin(), list.end());
                }
                expectOp(")");
                left = add(n);
                continue;
            }
            return left;
        }
    }

    // Left-associative operators of one level; a null text stands for the keyword MOD.
    int binaryLoop(int (Parser::*next)(), std::initializer_list<std::pair<const char *, Op>> ops)
    {
        int left = (this->*next)();
        for (;;) {
            bool matched = false;
            for (const auto &[text, op] : ops) {
                if (text ? isOp(cur(), text) : isKw(cur(), K_MOD)) {
                    ++m_i;
                    Node n;
                    n.kind = NK::Binary;
                    n.op = op;
                    n.a = left;
                    n.b = (this->*next)();
                    left = add(n);
                    matched = true;
                    break;
                }
            }
            if (!matched)
                return left;
        }
    }

    int parseConcat() { return binaryLoop(&Parser::parseAdd, {{"&", Op::Concat}}); }
    int parseAdd() { return binaryLoop(&Parser::parseMod, {{"+", Op::Add}, {"-", Op::Sub}}); }
    int parseMod() { return binaryLoop(&Parser::parseIntDiv, {{nullptr, Op::Mod}}); }
    int parseIntDiv() { return binaryLoop(&Parser::parseMul, {{"\\", Op::IntDiv}}); }
    int parseMul() { return binaryLoop(&Parser::parseUnary, {{"*", Op::Mul}, {"/", Op::Div}}); }

    int parseUnary()
    {
        if (acceptOp("-")) {
            const Nesting nesting(this);
            Node n;
            n.kind = NK::Neg;
            n.a = parseUnary();
            return add(n);
        }
        if (acceptOp("+")) {
            const Nesting nesting(this);
            return parseUnary();
        }
        return parsePow();
    }

    int parsePow()
    {
        int left = parsePrimary();
        while (acceptOp("^")) {
            Node n;
            n.kind = NK::Binary;
            n.op = Op::Pow;
            n.a = left;
            n.b = parsePrimary();
            left = add(n);
        }
        return left;
    }

    int parsePrimary()
    {
        const Token &t = cur();
        Node n;
        switch (t.type) {
        case Tok::Number:
            n.kind = NK::Number;
            n.tok = int(m_i++);
            return add(n);
        case Tok::String:
            n.kind = NK::String;
            n.tok = int(m_i++);
            return add(n);
        case Tok::Date:
            n.kind = NK::Date;
            n.tok = int(m_i++);
            n.value = parseDate(t);
            return add(n);
        case Tok::Param:
            n.kind = NK::Param;
            n.tok = int(m_i++);
            n.param = int(m_params.size());
            m_params.push_back(t.text);
            return add(n);
        case Tok::Op:
            if (isOp(t, "(")) {
                const Nesting nesting(this);
                ++m_i;
                if (atSelectStart()) {
                    n.kind = NK::Subquery;
                    n.query = parseQuery();
                    expectOp(")");
                    return add(n);
                }
                const bool wasItem = m_selectItem;
                const int inner = parseExpr();
                m_selectItem = wasItem;
                expectOp(")");
                return inner;
            }
            if (isOp(t, "*") && m_selectItem) {
                ++m_i;
                n.kind = NK::Star;
                return add(n);
            }
            syntaxError();
        case Tok::Ident:
            if (isOp(peek(), "(")) {
                if (isKw(t, K_EXISTS)) {
                    const Nesting nesting(this);
                    m_i += 2;
                    n.kind = NK::Exists;
                    n.query = parseQuery();
                    expectOp(")");
                    return add(n);
                }
                return parseCall();
            }
            if (isKw(t, K_NULL)) {
                ++m_i;
                n.kind = NK::Null;
                return add(n);
            }
            if (isKw(t, K_TRUE) || isKw(t, K_FALSE)) {
                n.kind = NK::Bool;
                n.value = isKw(t, K_TRUE) ? -1 : 0;
                ++m_i;
                return add(n);
            }
            if (isReserved(t))
                syntaxError();
            return parseName();
        case Tok::Bracket:
            return parseName();
        case Tok::End:
            break;
        }
        syntaxError();
    }

    int parseName()
    {
        Node n;
        n.kind = NK::Column;
        n.tok = int(m_i++);
        if (isOp(cur(), ".") || isOp(cur(), "!")) {
            ++m_i;
            n.qualTok = n.tok;
            if (isOp(cur(), "*") && m_selectItem) {
                ++m_i;
                n.kind = NK::Star;
                n.tok = -1;
                return add(n);
            }
            if (cur().type != Tok::Ident && cur().type != Tok::Bracket)
                syntaxError();
            n.tok = int(m_i++);
        }
        return add(n);
    }

    int parseCall()
    {
        const Nesting nesting(this);
        Node n;
        n.kind = NK::Func;
        n.tok = int(m_i);
        m_i += 2;
        std::vector<int> list;
        if (!isOp(cur(), ")")) {
            if (isOp(cur(), "*") && isOp(peek(), ")")) {
                ++m_i;
                Node star;
                star.kind = NK::Star;
                list.push_back(add(star));
            } else {
                const bool wasItem = m_selectItem;
                do {
                    list.push_back(parseExpr());
                } while (acceptOp(","));
                m_selectItem = wasItem;
            }
        }
        expectOp(")");
        n.argBegin = int(m_args.size());
        n.argCount = int(list.size());
        m_args.insert(m_args.end(), list.begin(), list.end());
        return add(n);
    }

    // #m/d/yyyy#, #yyyy-mm-dd#, either with an optional time h:mm[:ss] [AM|PM]; or a time alone.
    static double parseDate(const Token &t)
    {
        const QString text = t.text.toString().trimmed();
        auto bad = [&]() -> double {
            fail(u"Неверная дата #%1# в тексте запроса (позиция %2)."_s.arg(text).arg(t.pos + 1));
        };
        const QStringList parts = text.split(u' ', Qt::SkipEmptyParts);
        if (parts.isEmpty())
            bad();
        int y = 1899, m = 12, d = 30;
        int msec = 0;
        int idx = 0;
        const QString &first = parts[0];
        if (!first.contains(u':')) {
            int nums[3] = {0, 0, 0};
            int lens[3] = {0, 0, 0};
            int count = 0;
            for (QChar c : first) {
                if (c.isDigit()) {
                    if (count == 3 || lens[count] >= 4)
                        bad();
                    nums[count] = nums[count] * 10 + c.digitValue();
                    ++lens[count];
                } else if ((c == u'/' || c == u'-' || c == u'.') && count < 3 && lens[count] > 0) {
                    ++count;
                } else {
                    bad();
                }
            }
            if (count != 2 || lens[2] == 0)
                bad();
            if (lens[0] == 4) {
                y = nums[0];
                m = nums[1];
                d = nums[2];
            } else {
                m = nums[0];
                d = nums[1];
                y = nums[2];
                if (lens[2] <= 2)
                    y += y < 30 ? 2000 : 1900;
            }
            ++idx;
        }
        if (idx < parts.size()) {
            const QStringList hms = parts[idx].split(u':');
            if (hms.size() < 2 || hms.size() > 3)
                bad();
            bool ok1 = false, ok2 = false, ok3 = true;
            int h = hms[0].toInt(&ok1);
            const int mi = hms[1].toInt(&ok2);
            const int s = hms.size() == 3 ? hms[2].toInt(&ok3) : 0;
            if (!ok1 || !ok2 || !ok3 || h < 0 || mi < 0 || mi > 59 || s < 0 || s > 59)
                bad();
            ++idx;
            if (idx < parts.size()) {
                const QString ampm = parts[idx].toLower();
                if (ampm == u"pm"_s && h < 12)
                    h += 12;
                else if (ampm == u"am"_s && h == 12)
                    h = 0;
                else if (ampm != u"am"_s && ampm != u"pm"_s)
                    bad();
                ++idx;
            }
            if (h > 23)
                bad();
            msec = ((h * 60 + mi) * 60 + s) * 1000;
        }
        if (idx != parts.size() || y < 100 || y > 9999 || !QDate::isValid(y, m, d))
            bad();
        return jet::toJetDate(y, m, d, msec);
    }

    const QString &m_src;
    std::vector<Token> m_toks;
    size_t m_i = 0;
    int m_depth = 0;
    bool m_selectItem = false;
    std::vector<Node> m_nodes;
    std::vector<int> m_heights; // of each node's subtree
    std::vector<int> m_args;
    std::vector<Core> m_cores;
    std::vector<Query> m_queries;
    std::vector<FromNode> m_froms;
    std::vector<QStringView> m_params;
};

// --- writing SQLite text ---------------------------------------------------------------------

struct Source
{
    const SqlTable *table = nullptr;
    QStringView alias;   // as written; empty without an alias
    QString ref;         // quoted reference used in the SQLite text
    const char *rowid = "rowid";
    bool nested = false; // inside a join nested on the right: SQLite hides its rowid
};

struct Scope
{
    std::vector<Source> sources;
    const Scope *parent = nullptr;
};

struct OutCol
{
    QString name;
    int expr = -1;               // select-list expression; -1 for a * expansion
    const Source *src = nullptr; // set when the column is a plain table column
    const SqlColumn *col = nullptr;
    bool named = false;          // AS given
};

enum class ValueType : uint8_t { Unknown, Text, Number };

enum class FnKind : uint8_t { Plain, Aggregate, IIf, Nz, Left, IsNull, ToReal };

struct FnSpec
{
    const char *name; // lower case
    int minArgs;
    int maxArgs;
    const char *sql;
    FnKind kind;
    ValueType type;
};

const FnSpec functionTable[] = {
    {"count", 1, 1, "count", FnKind::Aggregate, ValueType::Number},
    {"min", 1, 1, "min", FnKind::Aggregate, ValueType::Unknown},
    {"max", 1, 1, "max", FnKind::Aggregate, ValueType::Unknown},
    {"sum", 1, 1, "sum", FnKind::Aggregate, ValueType::Number},
    {"avg", 1, 1, "avg", FnKind::Aggregate, ValueType::Number},
    {"first", 1, 1, "jet_first", FnKind::Aggregate, ValueType::Unknown},
    {"last", 1, 1, "jet_last", FnKind::Aggregate, ValueType::Unknown},
    {"len", 1, 1, "length", FnKind::Plain, ValueType::Number},
    {"ucase", 1, 1, "jet_ucase", FnKind::Plain, ValueType::Text},
    {"lcase", 1, 1, "jet_lcase", FnKind::Plain, ValueType::Text},
    {"mid", 2, 3, "substr", FnKind::Plain, ValueType::Text},
    {"left", 2, 2, "substr", FnKind::Left, ValueType::Text},
    {"right", 2, 2, "jet_right", FnKind::Plain, ValueType::Text},
    {"trim", 1, 1, "trim", FnKind::Plain, ValueType::Text},
    {"ltrim", 1, 1, "ltrim", FnKind::Plain, ValueType::Text},
    {"rtrim", 1, 1, "rtrim", FnKind::Plain, ValueType::Text},
    {"year", 1, 1, "jet_year", FnKind::Plain, ValueType::Number},
    {"month", 1, 1, "jet_month", FnKind::Plain, ValueType::Number},
    {"day", 1, 1, "jet_day", FnKind::Plain, ValueType::Number},
    {"hour", 1, 1, "jet_hour", FnKind::Plain, ValueType::Number},
    {"minute", 1, 1, "jet_minute", FnKind::Plain, ValueType::Number},
    {"second", 1, 1, "jet_second", FnKind::Plain, ValueType::Number},
    {"int", 1, 1, "jet_int", FnKind::Plain, ValueType::Number},
    {"fix", 1, 1, "jet_fix", FnKind::Plain, ValueType::Number},
    {"abs", 1, 1, "abs", FnKind::Plain, ValueType::Number},
    {"sgn", 1, 1, "jet_sgn", FnKind::Plain, ValueType::Number},
    {"iif", 3, 3, nullptr, FnKind::IIf, ValueType::Unknown},
    {"nz", 1, 2, nullptr, FnKind::Nz, ValueType::Unknown},
    {"isnull", 1, 1, nullptr, FnKind::IsNull, ValueType::Number},
    {"cstr", 1, 1, "jet_cstr", FnKind::Plain, ValueType::Text},
    {"cint", 1, 1, "jet_cint", FnKind::Plain, ValueType::Number},
    {"clng", 1, 1, "jet_cint", FnKind::Plain, ValueType::Number},
    {"cdbl", 1, 1, nullptr, FnKind::ToReal, ValueType::Number},
    {"csng", 1, 1, nullptr, FnKind::ToReal, ValueType::Number},
    {"val", 1, 1, "jet_val", FnKind::Plain, ValueType::Number},
    {"instr", 2, 3, "jet_instr", FnKind::Plain, ValueType::Number},
    {"now", 0, 0, "jet_now", FnKind::Plain, ValueType::Number},
    {"date", 0, 0, "jet_date", FnKind::Plain, ValueType::Number},
};

const FnSpec *findFunction(const Token &t)
{
    for (const FnSpec &f : functionTable)
        if (isWord(t, f.name))
            return &f;
    return nullptr;
}

bool sameName(QStringView a, QStringView b)
{
    return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0;
}

void appendQuoted(QString &out, QStringView name)
{
    out += u'"';
    if (name.contains(u'"')) {
        for (QChar c : name) {
            if (c == u'"')
                out += u'"';
            out += c;
        }
    } else {
        out += name;
    }
    out += u'"';
}

QString unescapeString(const Token &t)
{
    QString s;
    s.reserve(t.text.size());
    const QChar q(t.quote);
    for (qsizetype i = 0; i < t.text.size(); ++i) {
        s += t.text[i];
        if (t.text[i] == q)
            ++i; // the delimiter is doubled inside
    }
    return s;
}

void appendSqlString(QString &out, QStringView text)
{
    out += u'\'';
    for (QChar c : text) {
        if (c == u'\'')
            out += u'\'';
        out += c;
    }
    out += u'\'';
}

// Whether SQLite takes an ORDER BY term as a position in the select list: a whole number
// with only signs and parentheses around it.
bool readsAsPosition(QStringView term)
{
    bool digits = false;
    for (const QChar c : term) {
        if (isDigit(c))
            digits = true;
        else if (c != u'-' && c != u'+' && c != u'(' && c != u')' && c != u' ')
            return false;
    }
    return digits;
}

class Emitter
{
public:
    Emitter(const Parser &p, const SqlCatalog &catalog, const JetSql::ParamProbe &probe)
        : m_p(p), m_toks(p.toks()), m_nodes(p.nodes()), m_catalog(catalog), m_probe(probe)
    {
    }

    QString run(int query)
    {
        m_out.reserve(int(m_toks.size()) * 12 + 64);
        emitQuery(query, nullptr, Context::Top);
        return std::move(m_out);
    }

private:
    enum class Context : uint8_t { Top, Sub };
    enum class Mode : uint8_t { Single, Sub, Union, UnionAll };

    const Token &tok(int i) const { return m_toks[size_t(i)]; }
    const Node &node(int i) const { return m_nodes[size_t(i)]; }
    int arg(const Node &n, int k) const { return m_p.args()[size_t(n.argBegin + k)]; }

    // --- queries ---

    void emitQuery(int qi, const Scope *parent, Context ctx)
    {
        const Query &q = m_p.queries()[size_t(qi)];
        if (q.cores.size() == 1) {
            emitCore(q.cores[0], parent, ctx == Context::Top ? Mode::Single : Mode::Sub, 0, nullptr);
            return;
        }
        bool anyDistinct = false;
        for (bool all : q.unionAll)
            anyDistinct |= !all;
        std::vector<OutCol> firstOuts;
        if (anyDistinct || ctx == Context::Sub) {
            for (size_t k = 0; k < q.cores.size(); ++k) {
                if (k)
                    m_out += q.unionAll[k - 1] ? u" UNION ALL "_s : u" UNION "_s;
                const size_t count = emitCore(q.cores[k], parent, Mode::Union, int(k), k ? nullptr : &firstOuts);
                checkUnionWidth(count, firstOuts);
            }
            if (ctx == Context::Sub)
                return;
            m_out += u" ORDER BY "_s;
            bool comma = false;
            for (const OrderItem &o : q.orderBy) {
                if (comma)
                    m_out += u", "_s;
                comma = true;
                m_out += QString::number(unionOrdinal(o.expr, firstOuts));
                m_out += o.desc ? u" COLLATE JET DESC"_s : u" COLLATE JET"_s;
            }
            for (size_t k = 0; k < firstOuts.size(); ++k) {
                if (comma)
                    m_out += u", "_s;
                comma = true;
                m_out += QString::number(k + 1);
                m_out += u" COLLATE JET"_s;
            }
            return;
        }
        // UNION ALL only: the branches in sequence, each in its own order. Each branch carries
        // its number and its row rank; the outer query sorts by them and drops them.
        QString inner;
        std::swap(inner, m_out);
        for (size_t k = 0; k < q.cores.size(); ++k) {
            if (k)
                m_out += u" UNION ALL "_s;
            const size_t count = emitCore(q.cores[k], parent, Mode::UnionAll, int(k), k ? nullptr : &firstOuts);
            checkUnionWidth(count, firstOuts);
        }
        std::swap(inner, m_out);
        m_out += u"SELECT "_s;
        for (size_t k = 0; k < firstOuts.size(); ++k) {
            if (k)
                m_out += u", "_s;
            m_out += u"\"_"_s + QString::number(k + 1) + u"\" AS "_s;
            appendQuoted(m_out, firstOuts[k].name);
        }
        m_out += u" FROM ("_s;
        m_out += inner;
        m_out += u") ORDER BY "_s;
        for (const OrderItem &o : q.orderBy) {
            m_out += u"\"_"_s + QString::number(unionOrdinal(o.expr, firstOuts)) + u'"';
            m_out += o.desc ? u" COLLATE JET DESC, "_s : u" COLLATE JET, "_s;
        }
        m_out += u"\"__lineo_b\", \"__lineo_r\""_s;
    }

    static void checkUnionWidth(size_t count, const std::vector<OutCol> &first)
    {
        if (count != first.size())
            fail(u"В частях запроса с UNION разное число столбцов (%1 и %2)."_s.arg(first.size()).arg(count));
    }

    // ORDER BY of a union names a result column of the first part: by name, by its table
    // column, or by position.
    int unionOrdinal(int expr, const std::vector<OutCol> &outs) const
    {
        const Node &n = node(expr);
        if (n.kind == NK::Number) {
            const int k = tok(n.tok).text.toInt();
            if (k >= 1 && k <= int(outs.size()))
                return k;
        } else if (n.kind == NK::Column) {
            const QStringView name = tok(n.tok).text;
            if (n.qualTok < 0)
                for (size_t k = 0; k < outs.size(); ++k)
                    if (sameName(outs[k].name, name))
                        return int(k) + 1;
            for (size_t k = 0; k < outs.size(); ++k) {
                const OutCol &o = outs[k];
                if (!o.col || !sameName(o.col->name, name))
                    continue;
                if (n.qualTok < 0 || qualifierMatches(*o.src, tok(n.qualTok).text))
                    return int(k) + 1;
            }
        }
        fail(u"Выражение ORDER BY запроса с UNION должно быть одним из столбцов первой части запроса."_s);
    }

    static bool qualifierMatches(const Source &s, QStringView q)
    {
        if (!s.alias.isEmpty())
            return sameName(s.alias, q);
        return sameName(s.table->name, q);
    }

    // --- SELECT cores ---

    void addSources(int fi, Scope &scope, bool nested = false)
    {
        const FromNode &f = m_p.froms()[size_t(fi)];
        if (f.join) {
            addSources(f.left, scope, nested);
            addSources(f.right, scope, nested || m_p.froms()[size_t(f.right)].join);
            return;
        }
        const Token &t = tok(f.tableTok);
        Source s;
        s.table = m_catalog.table(t.text);
        if (!s.table)
            fail(u"Таблица %1 не найдена в базе данных."_s.arg(quoteForMessage(t.text)));
        if (f.aliasTok >= 0) {
            s.alias = tok(f.aliasTok).text;
            s.ref = u'"' + identifierKey(s.alias.toString()).replace(u'"', u"\"\""_s) + u'"';
        } else {
            s.ref.reserve(s.table->name.size() + 2);
            appendQuoted(s.ref, s.table->name);
        }
        for (const Source &o : scope.sources)
            if (o.ref == s.ref)
                fail(u"Таблица или псевдоним %1 указаны в предложении FROM дважды."_s.arg(quoteForMessage(s.alias.isEmpty() ? QStringView(s.table->name) : s.alias)));
        s.nested = nested;
        if (s.table->column(u"rowid"))
            s.rowid = s.table->column(u"_rowid_") ? "oid" : "_rowid_";
        scope.sources.push_back(std::move(s));
    }

    void emitFrom(int fi, const Scope &scope, size_t &sourceIndex)
    {
        const FromNode &f = m_p.froms()[size_t(fi)];
        if (!f.join) {
            const Source &s = scope.sources[sourceIndex++];
            appendQuoted(m_out, s.table->name);
            if (!s.alias.isEmpty()) {
                m_out += u" AS "_s;
                m_out += s.ref;
            }
            return;
        }
        // Access writes (a JOIN b ON x) JOIN c ON y; the left side needs no parentheses.
        emitFrom(f.left, scope, sourceIndex);
        m_out += f.joinType == 0 ? u" INNER JOIN "_s : f.joinType == 1 ? u" LEFT JOIN "_s : u" RIGHT JOIN "_s;
        const bool nested = m_p.froms()[size_t(f.right)].join;
        if (nested)
            m_out += u'(';
        emitFrom(f.right, scope, sourceIndex);
        if (nested)
            m_out += u')';
        m_out += u" ON "_s;
        emitCond(f.on, scope);
    }

    void collectOuts(const Core &c, const Scope &scope, std::vector<OutCol> &outs)
    {
        int exprNumber = 1000;
        for (const SelectItem &it : c.items) {
            const Node &n = node(it.expr);
            if (n.kind == NK::Star) {
                bool any = false;
                for (const Source &s : scope.sources) {
                    if (n.qualTok >= 0 && !qualifierMatches(s, tok(n.qualTok).text))
                        continue;
                    any = true;
                    for (const SqlColumn &col : s.table->columns) {
                        OutCol o;
                        o.name = col.name;
                        o.src = &s;
                        o.col = &col;
                        outs.push_back(std::move(o));
                    }
                }
                if (!any) {
                    if (n.qualTok >= 0)
                        fail(u"Таблица или псевдоним %1 не указаны в предложении FROM."_s.arg(quoteForMessage(tok(n.qualTok).text)));
                    fail(u"Запрос с * должен иметь предложение FROM."_s);
                }
                continue;
            }
            OutCol o;
            o.expr = it.expr;
            if (n.kind == NK::Column) {
                const Resolved r = resolve(n, scope, false);
                if (r.col) {
                    o.src = r.src;
                    o.col = r.col;
                    o.name = r.col->name;
                }
            }
            if (it.aliasTok >= 0) {
                const Token &a = tok(it.aliasTok);
                o.name = a.type == Tok::String ? unescapeString(a) : a.text.toString();
                o.named = true;
            } else if (!o.col) {
                o.name = u"Expr"_s + QString::number(exprNumber++);
            }
            outs.push_back(std::move(o));
        }
        // Two plain columns of one name are told apart by their table, as Jet does.
        std::vector<size_t> clash;
        for (size_t k = 0; k < outs.size(); ++k) {
            const OutCol &o = outs[k];
            if (o.named || !o.col)
                continue;
            for (size_t j = 0; j < outs.size(); ++j)
                if (j != k && sameName(outs[j].name, o.name)) {
                    clash.push_back(k);
                    break;
                }
        }
        for (size_t k : clash) {
            OutCol &o = outs[k];
            o.name = (o.src->alias.isEmpty() ? o.src->table->name : o.src->alias.toString()) + u'.' + o.col->name;
        }
    }

    void emitColumnRef(const Source &s, const SqlColumn &col)
    {
        m_out += s.ref;
        m_out += u'.';
        appendQuoted(m_out, col.name);
    }

    void emitOut(const OutCol &o, const Scope &scope, bool collate)
    {
        if (o.col) {
            emitColumnRef(*o.src, *o.col);
        } else if (collate) {
            m_out += u'(';
            emitValue(o.expr, scope);
            m_out += u") COLLATE JET"_s;
        } else {
            emitValue(o.expr, scope);
        }
    }

    // The keys that make the order of a core's rows fixed (see the top of the file).
    // With items == true, DISTINCT keys are written as expressions instead of positions.
    bool emitOrderTerms(const Core &c, const Scope &scope, const std::vector<OutCol> &outs, bool aggregate,
                        bool expressions)
    {
        bool comma = false;
        auto sep = [&] {
            if (comma)
                m_out += u", "_s;
            comma = true;
        };
        for (const OrderItem &o : c.orderBy) {
            sep();
            emitOrderExpr(o.expr, scope, outs, expressions);
            if (o.desc)
                m_out += u" DESC"_s;
        }
        if (!c.groupBy.empty()) {
            for (int g : c.groupBy) {
                sep();
                emitValue(g, scope);
                collateKey(g, scope);
            }
        } else if (aggregate) {
            // one row
        } else if (c.distinct) {
            for (size_t k = 0; k < outs.size(); ++k) {
                sep();
                if (expressions)
                    emitOut(outs[k], scope, false);
                else
                    m_out += QString::number(k + 1);
                m_out += u" COLLATE JET"_s;
            }
        } else {
            // A join nested on the right (rare in Access) is a subquery to SQLite: its tables
            // give no rowid, and their rows follow SQLite's order within each outer row.
            for (const Source &s : scope.sources) {
                if (s.nested)
                    continue;
                sep();
                m_out += s.ref;
                m_out += u'.';
                m_out += QLatin1String(s.rowid);
            }
        }
        return comma;
    }

    // An ORDER BY term may name a result column by its alias.
    void emitOrderExpr(int e, const Scope &scope, const std::vector<OutCol> &outs, bool expressions)
    {
        const Node &n = node(e);
        // A number is a position in the select list, as in Jet.
        if (n.kind == NK::Number || (n.kind == NK::Neg && node(n.a).kind == NK::Number)) {
            bool ok = n.kind == NK::Number;
            const int k = ok ? tok(n.tok).text.toInt(&ok) : 0;
            if (!ok || k < 1 || k > int(outs.size()))
                fail(u"Номер столбца %1 в ORDER BY вне списка столбцов запроса (1–%2)."_s.arg(
                    n.kind == NK::Number ? tok(n.tok).text.toString() : u"-"_s + tok(node(n.a).tok).text.toString())
                         .arg(outs.size()));
            const OutCol &o = outs[size_t(k - 1)];
            if (expressions) {
                m_out += u'(';
                emitOut(o, scope, false);
                m_out += u')';
            } else {
                m_out += QString::number(k);
            }
            if (!o.col)
                collateKey(o.expr, scope);
            return;
        }
        if (n.kind == NK::Column && n.qualTok < 0) {
            const Resolved r = resolve(n, scope, true);
            if (!r.col && !r.constant) {
                for (const OutCol &o : outs) {
                    if (o.named && sameName(o.name, tok(n.tok).text)) {
                        m_out += u'(';
                        emitOut(o, scope, false);
                        m_out += u')';
                        if (!o.col)
                            collateKey(o.expr, scope);
                        return;
                    }
                }
            }
        }
        const qsizetype from = m_out.size();
        emitValue(e, scope);
        // SQLite reads a whole number written here (signs before it too, as for false or - -9)
        // as a position; to Jet it is a value.
        if (readsAsPosition(QStringView(m_out).mid(from)))
            m_out += u" + 0"_s;
        collateKey(e, scope);
    }

    // Whether comma-joined tables are to be read with the first one outermost (SQLite's CROSS
    // JOIN). Without an order of its own the statement returns rows in the stored order of the
    // first table, and reading that table in rowid order gives them so with no sort. SQLite's
    // planner may still put a small table outside and reach the big one through a code index,
    // then sort every row: with few dynasties the whole person list runs that way, because a
    // sampled ANALYZE puts the rows per code far too low. The order is fixed only when nothing
    // in the statement asks for another driver: no term of the WHERE that names later tables
    // alone (a filter on them, such as a parameter on the second table of a self-join, makes
    // them the better start) and no subquery, whose cost the rule cannot weigh.
    bool drivenByFirstTable(const Core &c, const Scope &scope, bool aggregate) const
    {
        if (c.from.size() < 2 || !c.orderBy.empty() || !c.groupBy.empty() || c.distinct || aggregate
            || c.having >= 0)
            return false;
        for (int f : c.from)
            if (m_p.froms()[size_t(f)].join)
                return false;
        if (c.where < 0)
            return true;
        std::vector<int> terms;
        conjunctTerms(c.where, terms);
        for (int t : terms) {
            TermRefs refs;
            termRefs(t, scope, refs);
            if (refs.subquery || (refs.later && !refs.first))
                return false;
        }
        return true;
    }

    // The AND-terms of a condition (parentheses leave no node of their own).
    void conjunctTerms(int e, std::vector<int> &terms) const
    {
        const Node &n = node(e);
        if (n.kind == NK::Binary && n.op == Op::And) {
            conjunctTerms(n.a, terms);
            conjunctTerms(n.b, terms);
            return;
        }
        terms.push_back(e);
    }

    struct TermRefs
    {
        bool first = false;    // names a column of the first FROM table
        bool later = false;    // names a column of another table of this FROM
        bool subquery = false;
    };

    void termRefs(int e, const Scope &scope, TermRefs &refs) const
    {
        const Node &n = node(e);
        if (n.query >= 0)
            refs.subquery = true;
        if (n.kind == NK::Column) {
            const Resolved r = resolve(n, scope, true);
            if (r.src && !scope.sources.empty() && r.src >= &scope.sources.front() && r.src <= &scope.sources.back())
                (r.src == &scope.sources.front() ? refs.first : refs.later) = true;
        }
        for (int child : {n.a, n.b, n.c})
            if (child >= 0)
                termRefs(child, scope, refs);
        for (int k = 0; k < n.argCount; ++k)
            termRefs(arg(n, k), scope, refs);
    }

    size_t emitCore(int ci, const Scope *parent, Mode mode, int branch, std::vector<OutCol> *outsBack)
    {
        const Core &c = m_p.cores()[size_t(ci)];
        Scope scope;
        scope.parent = parent;
        scope.sources.reserve(4);
        for (int f : c.from)
            addSources(f, scope);

        std::vector<OutCol> outs;
        outs.reserve(c.items.size() + 8);
        collectOuts(c, scope, outs);

        const bool savedAggregate = m_aggregate;
        m_aggregate = false;

        if (c.topTok >= 0 && c.topPercent)
            fail(u"TOP … PERCENT не поддерживается."_s);
        // A part of a union keeps its own TOP: SQLite takes ORDER BY and LIMIT only at the end of
        // the whole union, so such a part becomes a subquery.
        const bool topPart = c.topTok >= 0 && (mode == Mode::Union || mode == Mode::UnionAll);
        // TOP n with ORDER BY gives, as in Jet, every row that ties with the n-th on the ORDER BY
        // keys: the rows are ranked by those keys in a subquery and the outer query keeps rank <= n,
        // in the full order. (With DISTINCT the ranks would be taken before duplicates go, so
        // there it stays a plain LIMIT.)
        const bool ties = c.topTok >= 0 && !c.orderBy.empty() && !c.distinct;
        if (topPart)
            m_out += u"SELECT * FROM ("_s;
        const qsizetype coreBegin = m_out.size();
        auto outName = [&](size_t k) {
            if (mode == Mode::UnionAll)
                m_out += u"\"_"_s + QString::number(k + 1) + u'"';
            else
                appendQuoted(m_out, outs[k].name);
        };

        m_out += c.distinct ? u"SELECT DISTINCT "_s : u"SELECT "_s;
        const bool collate = c.distinct || mode == Mode::Union;
        for (size_t k = 0; k < outs.size(); ++k) {
            if (k)
                m_out += u", "_s;
            emitOut(outs[k], scope, collate);
            m_out += u" AS "_s;
            if (ties)
                m_out += u"\"__lineo_c"_s + QString::number(k + 1) + u'"';
            else
                outName(k);
        }
        const bool selectAggregate = m_aggregate;
        if (mode == Mode::UnionAll) {
            m_out += u", "_s + QString::number(branch) + u" AS \"__lineo_b\", "_s;
            if (selectAggregate && c.groupBy.empty()) {
                m_out += u'0';
            } else {
                m_out += c.distinct ? u"dense_rank() OVER ("_s : u"row_number() OVER ("_s;
                const qsizetype keys = m_out.size();
                m_out += u"ORDER BY "_s;
                if (!emitOrderTerms(c, scope, outs, selectAggregate, true))
                    m_out.truncate(keys); // no FROM: one row, nothing to order by
                m_out += u')';
            }
            m_out += u" AS \"__lineo_r\""_s;
        }
        if (ties) {
            m_out += u", rank() OVER (ORDER BY "_s;
            for (size_t k = 0; k < c.orderBy.size(); ++k) {
                if (k)
                    m_out += u", "_s;
                emitOrderExpr(c.orderBy[k].expr, scope, outs, true);
                if (c.orderBy[k].desc)
                    m_out += u" DESC"_s;
            }
            m_out += u") AS \"__lineo_t\", row_number() OVER (ORDER BY "_s;
            emitOrderTerms(c, scope, outs, selectAggregate || (c.having >= 0 && c.groupBy.empty()), true);
            m_out += u") AS \"__lineo_o\""_s;
        }

        if (!c.from.empty()) {
            m_out += u" FROM "_s;
            const bool fixedOrder = mode == Mode::Single && drivenByFirstTable(c, scope, selectAggregate);
            size_t sourceIndex = 0;
            for (size_t k = 0; k < c.from.size(); ++k) {
                if (k)
                    m_out += fixedOrder ? u" CROSS JOIN "_s : u", "_s;
                emitFrom(c.from[k], scope, sourceIndex);
            }
        }
        // WHERE and GROUP BY take no aggregate of their own (one in a subquery is the subquery's).
        m_aggregate = false;
        if (c.where >= 0) {
            m_out += u" WHERE "_s;
            emitCond(c.where, scope);
            if (m_aggregate)
                fail(u"В WHERE не допускается агрегатная функция."_s);
        }
        if (!c.groupBy.empty()) {
            for (int g : c.groupBy)
                if (node(g).kind == NK::Number)
                    fail(u"В GROUP BY указывается выражение, а не номер столбца (%1)."_s.arg(tok(node(g).tok).text));
            m_out += u" GROUP BY "_s;
            for (size_t k = 0; k < c.groupBy.size(); ++k) {
                if (k)
                    m_out += u", "_s;
                emitValue(c.groupBy[k], scope);
                collateKey(c.groupBy[k], scope);
            }
            if (m_aggregate)
                fail(u"В GROUP BY не допускается агрегатная функция."_s);
        }
        m_aggregate = selectAggregate;
        if (c.having >= 0) {
            m_out += u" HAVING "_s;
            emitCond(c.having, scope);
        }
        const bool aggregate = selectAggregate || (c.having >= 0 && c.groupBy.empty());

        if (ties) {
            const QString inner = m_out.mid(coreBegin);
            m_out.truncate(coreBegin);
            m_out += u"SELECT "_s;
            for (size_t k = 0; k < outs.size(); ++k) {
                m_out += u"\"__lineo_c"_s + QString::number(k + 1) + u"\" AS "_s;
                outName(k);
                m_out += u", "_s;
            }
            if (mode == Mode::UnionAll)
                m_out += u"\"__lineo_b\", \"__lineo_r\", "_s;
            m_out.chop(2);
            m_out += u" FROM ("_s + inner + u") WHERE \"__lineo_t\" <= "_s + tok(c.topTok).text
                + u" ORDER BY \"__lineo_o\""_s;
        } else {
            if (mode == Mode::Single || c.topTok >= 0) {
                const qsizetype mark = m_out.size();
                m_out += u" ORDER BY "_s;
                if (!emitOrderTerms(c, scope, outs, aggregate, false))
                    m_out.truncate(mark);
            }
            if (c.topTok >= 0) {
                m_out += u" LIMIT "_s;
                m_out += tok(c.topTok).text;
            }
        }
        if (topPart)
            m_out += u')';
        m_aggregate = savedAggregate;
        const size_t count = outs.size();
        if (outsBack) {
            *outsBack = std::move(outs);
            // Plain-column sources point into this scope, which ends here.
            for (OutCol &o : *outsBack)
                if (o.src) {
                    m_sourceKeep.push_back(*o.src);
                    o.src = &m_sourceKeep.back();
                }
        }
        return count;
    }

    // --- names ---

    struct Resolved
    {
        const Source *src = nullptr;
        const SqlColumn *col = nullptr;
        bool constant = false; // yes / no
        int value = 0;
    };

    Resolved resolve(const Node &n, const Scope &scope, bool quiet) const
    {
        const QStringView name = tok(n.tok).text;
        Resolved r;
        if (n.qualTok >= 0) {
            const QStringView q = tok(n.qualTok).text;
            for (const Scope *s = &scope; s; s = s->parent) {
                const Source *hit = nullptr;
                for (const Source &src : s->sources)
                    if (qualifierMatches(src, q)) {
                        hit = &src;
                        break;
                    }
                if (!hit) // a table named instead of its alias
                    for (const Source &src : s->sources)
                        if (!src.alias.isEmpty() && sameName(src.table->name, q)) {
                            hit = &src;
                            break;
                        }
                if (hit) {
                    r.src = hit;
                    r.col = hit->table->column(name);
                    if (!r.col && !quiet)
                        fail(u"Столбец %1 не найден в таблице %2."_s.arg(quoteForMessage(name), quoteForMessage(hit->table->name)));
                    return r;
                }
            }
            if (quiet)
                return r;
            fail(u"Таблица или псевдоним %1 не указаны в предложении FROM (столбец %2)."_s.arg(quoteForMessage(q), quoteForMessage(name)));
        }
        for (const Scope *s = &scope; s; s = s->parent) {
            for (const Source &src : s->sources) {
                if (const SqlColumn *col = src.table->column(name)) {
                    if (r.col)
                        fail(u"Имя столбца %1 неоднозначно: оно есть в таблицах %2 и %3."_s.arg(
                            quoteForMessage(name), quoteForMessage(r.src->table->name), quoteForMessage(src.table->name)));
                    r.src = &src;
                    r.col = col;
                }
            }
            if (r.col)
                return r;
        }
        const Token &t = tok(n.tok);
        if (isKw(t, K_YES) || isKw(t, K_NO)) {
            r.constant = true;
            r.value = isKw(t, K_YES) ? -1 : 0;
            return r;
        }
        if (quiet)
            return r;
        if (scope.sources.size() == 1)
            fail(u"Столбец %1 не найден в таблице %2."_s.arg(quoteForMessage(name), quoteForMessage(scope.sources[0].table->name)));
        if (scope.sources.empty())
            fail(u"Столбец %1 не найден: в запросе нет таблиц."_s.arg(quoteForMessage(name)));
        QString list;
        for (const Source &src : scope.sources) {
            if (!list.isEmpty())
                list += u", "_s;
            list += src.table->name;
        }
        fail(u"Столбец %1 не найден ни в одной из таблиц запроса (%2)."_s.arg(quoteForMessage(name), list));
    }

    // --- expressions ---

    static bool isBoolean(const Node &n)
    {
        switch (n.kind) {
        case NK::Not:
        case NK::IsNull:
        case NK::Like:
        case NK::Between:
        case NK::In:
        case NK::InQuery:
        case NK::Exists:
            return true;
        case NK::Binary:
            return n.op < Op::Concat;
        default:
            return false;
        }
    }

    ValueType typeOf(int e, const Scope &scope) const
    {
        const Node &n = node(e);
        switch (n.kind) {
        case NK::String:
            return ValueType::Text;
        case NK::Number:
        case NK::Date:
        case NK::Bool:
            return ValueType::Number;
        case NK::Column: {
            const Resolved r = resolve(n, scope, true);
            if (r.constant)
                return ValueType::Number;
            if (!r.col)
                return ValueType::Unknown;
            return (r.col->type == jet::ColumnType::Text || r.col->type == jet::ColumnType::Memo) ? ValueType::Text
                                                                                                 : ValueType::Number;
        }
        case NK::Func: {
            const FnSpec *f = findFunction(tok(n.tok));
            if (f && f->type == ValueType::Unknown && (f->kind == FnKind::Aggregate) && n.argCount == 1)
                return typeOf(arg(n, 0), scope);
            return f ? f->type : ValueType::Unknown;
        }
        case NK::Binary:
            if (n.op == Op::Concat)
                return ValueType::Text;
            if (n.op == Op::Add)
                return isTextAdd(n, scope) ? ValueType::Text : ValueType::Number;
            return ValueType::Number;
        case NK::Neg:
            return ValueType::Number;
        default:
            return isBoolean(n) ? ValueType::Number : ValueType::Unknown;
        }
    }

    // Jet's + joins two texts.
    bool isTextAdd(const Node &n, const Scope &scope) const
    {
        const ValueType a = typeOf(n.a, scope);
        const ValueType b = typeOf(n.b, scope);
        return (a == ValueType::Text && b != ValueType::Number) || (b == ValueType::Text && a != ValueType::Number);
    }

    void emitCond(int e, const Scope &scope)
    {
        const Node &n = node(e);
        if (isBoolean(n))
            emitBoolean(n, scope);
        else
            emitValue(e, scope);
    }

    // A truth value as an SQLite condition (true/false/null).
    void emitTruth(int e, const Scope &scope)
    {
        const Node &n = node(e);
        if (isBoolean(n)) {
            emitBoolean(n, scope);
        } else {
            m_out += u"(("_s;
            emitValue(e, scope);
            m_out += u") <> 0)"_s;
        }
    }

    void emitBoolean(const Node &n, const Scope &scope)
    {
        switch (n.kind) {
        case NK::Not:
            m_out += u"(NOT "_s;
            emitCond(n.a, scope);
            m_out += u')';
            return;
        case NK::IsNull:
            m_out += u'(';
            emitValue(n.a, scope);
            m_out += n.negated ? u" IS NOT NULL)"_s : u" IS NULL)"_s;
            return;
        case NK::Like:
            emitLike(n, scope);
            return;
        case NK::Between:
            m_out += u'(';
            emitValue(n.a, scope);
            collateIfText(n.a, {n.b, n.c}, scope);
            m_out += n.negated ? u" NOT BETWEEN "_s : u" BETWEEN "_s;
            emitValue(n.b, scope);
            m_out += u" AND "_s;
            emitValue(n.c, scope);
            m_out += u')';
            return;
        case NK::In:
            m_out += u'(';
            emitValue(n.a, scope);
            if (n.argCount > 0)
                collateIfText(n.a, {arg(n, 0)}, scope);
            m_out += n.negated ? u" NOT IN ("_s : u" IN ("_s;
            for (int k = 0; k < n.argCount; ++k) {
                if (k)
                    m_out += u", "_s;
                emitValue(arg(n, k), scope);
            }
            m_out += u"))"_s;
            return;
        case NK::InQuery:
            m_out += u'(';
            emitValue(n.a, scope);
            m_out += n.negated ? u" NOT IN ("_s : u" IN ("_s;
            emitSubquery(n.query, scope);
            m_out += u"))"_s;
            return;
        case NK::Exists:
            m_out += u"(EXISTS ("_s;
            emitSubquery(n.query, scope);
            m_out += u"))"_s;
            return;
        case NK::Binary:
            break;
        default:
            return;
        }
        switch (n.op) {
        case Op::And:
        case Op::Or:
            m_out += u'(';
            emitCond(n.a, scope);
            m_out += n.op == Op::And ? u" AND "_s : u" OR "_s;
            emitCond(n.b, scope);
            m_out += u')';
            return;
        case Op::Xor:
        case Op::Eqv:
            m_out += u'(';
            emitTruth(n.a, scope);
            m_out += n.op == Op::Xor ? u" <> "_s : u" = "_s;
            emitTruth(n.b, scope);
            m_out += u')';
            return;
        case Op::Imp:
            m_out += u"((NOT "_s;
            emitTruth(n.a, scope);
            m_out += u") OR "_s;
            emitTruth(n.b, scope);
            m_out += u')';
            return;
        default:
            break;
        }
        static const char16_t *const ops[] = {u" = ", u" <> ", u" < ", u" <= ", u" > ", u" >= "};
        m_out += u'(';
        emitValue(n.a, scope);
        collateIfText(n.a, {n.b}, scope);
        m_out += QStringView(ops[int(n.op) - int(Op::Eq)]);
        emitValue(n.b, scope);
        m_out += u')';
    }

    bool isTextColumn(int e, const Scope &scope) const
    {
        const Node &n = node(e);
        if (n.kind != NK::Column)
            return false;
        const Resolved r = resolve(n, scope, true);
        return r.col && (r.col->type == jet::ColumnType::Text || r.col->type == jet::ColumnType::Memo);
    }

    // Jet compares texts case-insensitively everywhere. Text columns carry COLLATE JET; a
    // comparison of other text operands gets it written out (never on numbers, so that
    // comparisons on code columns keep their indexes).
    void collateIfText(int left, std::initializer_list<int> others, const Scope &scope)
    {
        if (isTextColumn(left, scope))
            return;
        bool text = typeOf(left, scope) == ValueType::Text;
        for (int o : others) {
            if (isTextColumn(o, scope))
                return;
            text |= typeOf(o, scope) == ValueType::Text;
        }
        if (text)
            m_out += u" COLLATE JET"_s;
    }

    // ORDER BY and GROUP BY keys: COLLATE JET unless the key is known to be a number.
    void collateKey(int e, const Scope &scope)
    {
        if (typeOf(e, scope) != ValueType::Number)
            m_out += u" COLLATE JET"_s;
    }

    void emitSubquery(int q, const Scope &scope)
    {
        const bool saved = m_aggregate;
        emitQuery(q, &scope, Context::Sub);
        m_aggregate = saved;
    }

    // LIKE on a column with a folded index, against a pattern with a literal start, is written
    // as a range on jet_fold(column) (which the index serves) plus the exact test.
    void emitLike(const Node &n, const Scope &scope)
    {
        const Node &left = node(n.a);
        const Node &pat = node(n.b);
        if (!n.negated && left.kind == NK::Column) {
            const Resolved r = resolve(left, scope, false);
            if (r.col && r.col->foldIndexed) {
                if (pat.kind == NK::String) {
                    const QString lo = jetLikePrefix(unescapeString(tok(pat.tok)));
                    if (!lo.isEmpty()) {
                        const QString hi = jetPrefixUpperBound(lo);
                        m_out += u"(jet_fold("_s;
                        emitColumnRef(*r.src, *r.col);
                        m_out += u") >= "_s;
                        appendSqlString(m_out, lo);
                        if (!hi.isEmpty()) {
                            m_out += u" AND jet_fold("_s;
                            emitColumnRef(*r.src, *r.col);
                            m_out += u") < "_s;
                            appendSqlString(m_out, hi);
                        }
                        m_out += u" AND "_s;
                        emitPlainLike(n, scope);
                        m_out += u')';
                        return;
                    }
                } else if (pat.kind == NK::Param && m_probe) {
                    const QVariant v = m_probe(pat.param);
                    if (v.typeId() == QMetaType::QString && !jetLikePrefix(v.toString()).isEmpty()) {
                        const QString p = u'?' + QString::number(pat.param + 1);
                        m_out += u"(jet_fold("_s;
                        emitColumnRef(*r.src, *r.col);
                        m_out += u") >= jet_prefix_lo("_s + p + u") AND jet_fold("_s;
                        emitColumnRef(*r.src, *r.col);
                        m_out += u") < jet_prefix_hi("_s + p + u") AND "_s;
                        emitPlainLike(n, scope);
                        m_out += u')';
                        return;
                    }
                }
            }
        }
        if (n.negated)
            m_out += u"(NOT "_s;
        emitPlainLike(n, scope);
        if (n.negated)
            m_out += u')';
    }

    void emitPlainLike(const Node &n, const Scope &scope)
    {
        m_out += u"jet_like("_s;
        emitValue(n.b, scope);
        m_out += u", "_s;
        emitValue(n.a, scope);
        m_out += u')';
    }

    void collectConcat(int e, std::vector<int> &parts) const
    {
        const Node &n = node(e);
        if (n.kind == NK::Binary && n.op == Op::Concat) {
            collectConcat(n.a, parts);
            collectConcat(n.b, parts);
        } else {
            parts.push_back(e);
        }
    }

    void emitValue(int e, const Scope &scope)
    {
        const Node &n = node(e);
        if (isBoolean(n)) {
            // Jet's truth values are -1 and 0.
            m_out += u"(-"_s;
            emitBoolean(n, scope);
            m_out += u')';
            return;
        }
        switch (n.kind) {
        case NK::Number: {
            const QStringView t = tok(n.tok).text;
            if (t.size() > 2 && t[0] == u'&')
                m_out += QString::number(t.mid(2).toLongLong(nullptr, 16));
            else
                m_out += t;
            return;
        }
        case NK::String:
            appendSqlString(m_out, unescapeString(tok(n.tok)));
            return;
        case NK::Date:
            m_out += QString::number(n.value, 'g', 17);
            return;
        case NK::Param:
            m_out += u'?';
            m_out += QString::number(n.param + 1);
            return;
        case NK::Null:
            m_out += u"NULL"_s;
            return;
        case NK::Bool:
            m_out += n.value ? u"-1"_s : u"0"_s;
            return;
        case NK::Column: {
            const Resolved r = resolve(n, scope, false);
            if (r.constant)
                m_out += r.value ? u"-1"_s : u"0"_s;
            else
                emitColumnRef(*r.src, *r.col);
            return;
        }
        case NK::Star:
            fail(u"Символ * допустим только в списке столбцов и в Count(*)."_s);
        case NK::Func:
            emitFunction(n, scope);
            return;
        case NK::Neg:
            m_out += u"(- "_s;
            emitValue(n.a, scope);
            m_out += u')';
            return;
        case NK::Subquery:
            m_out += u'(';
            emitSubquery(n.query, scope);
            m_out += u')';
            return;
        case NK::Binary:
            break;
        default:
            return;
        }
        switch (n.op) {
        case Op::Concat: {
            std::vector<int> parts;
            collectConcat(e, parts);
            m_out += u"jet_concat("_s;
            for (size_t k = 0; k < parts.size(); ++k) {
                if (k)
                    m_out += u", "_s;
                emitValue(parts[k], scope);
            }
            m_out += u')';
            return;
        }
        case Op::Add:
            binary(n, scope, isTextAdd(n, scope) ? u" || " : u" + ");
            return;
        case Op::Sub:
            binary(n, scope, u" - ");
            return;
        case Op::Mul:
            binary(n, scope, u" * ");
            return;
        case Op::Div:
            m_out += u"(CAST("_s;
            emitValue(n.a, scope);
            m_out += u" AS REAL) / jet_divisor("_s;
            emitValue(n.b, scope);
            m_out += u"))"_s;
            return;
        case Op::IntDiv:
        case Op::Mod:
            m_out += u"(jet_cint("_s;
            emitValue(n.a, scope);
            m_out += n.op == Op::Mod ? u") % jet_divisor(jet_cint("_s : u") / jet_divisor(jet_cint("_s;
            emitValue(n.b, scope);
            m_out += u")))"_s;
            return;
        case Op::Pow:
            m_out += u"jet_pow("_s;
            emitValue(n.a, scope);
            m_out += u", "_s;
            emitValue(n.b, scope);
            m_out += u')';
            return;
        default:
            return;
        }
    }

    void binary(const Node &n, const Scope &scope, const char16_t *op)
    {
        m_out += u'(';
        emitValue(n.a, scope);
        m_out += QStringView(op);
        emitValue(n.b, scope);
        m_out += u')';
    }

    void emitFunction(const Node &n, const Scope &scope)
    {
        const Token &name = tok(n.tok);
        const FnSpec *f = findFunction(name);
        if (!f)
            fail(u"Неизвестная функция %1 в выражении."_s.arg(quoteForMessage(name.text)));
        if (n.argCount < f->minArgs || n.argCount > f->maxArgs)
            fail(u"Неверное число аргументов функции %1."_s.arg(quoteForMessage(name.text)));
        const bool star = n.argCount == 1 && node(arg(n, 0)).kind == NK::Star;
        if (star && !isWord(name, "count"))
            fail(u"Символ * допустим только в Count(*)."_s);
        switch (f->kind) {
        case FnKind::Aggregate:
            m_aggregate = true;
            if (star) {
                m_out += u"count(*)"_s;
                return;
            }
            break;
        case FnKind::IIf:
            m_out += u"(CASE WHEN "_s;
            emitCond(arg(n, 0), scope);
            m_out += u" THEN "_s;
            emitValue(arg(n, 1), scope);
            m_out += u" ELSE "_s;
            emitValue(arg(n, 2), scope);
            m_out += u" END)"_s;
            return;
        case FnKind::Nz:
            m_out += u"coalesce("_s;
            emitValue(arg(n, 0), scope);
            m_out += u", "_s;
            if (n.argCount == 2)
                emitValue(arg(n, 1), scope);
            else
                m_out += u"''"_s;
            m_out += u')';
            return;
        case FnKind::IsNull:
            m_out += u"(-("_s;
            emitValue(arg(n, 0), scope);
            m_out += u" IS NULL))"_s;
            return;
        case FnKind::Left:
            m_out += u"substr("_s;
            emitValue(arg(n, 0), scope);
            m_out += u", 1, "_s;
            emitValue(arg(n, 1), scope);
            m_out += u')';
            return;
        case FnKind::ToReal:
            m_out += u"CAST("_s;
            emitValue(arg(n, 0), scope);
            m_out += u" AS REAL)"_s;
            return;
        case FnKind::Plain:
            break;
        }
        m_out += QLatin1String(f->sql);
        m_out += u'(';
        for (int k = 0; k < n.argCount; ++k) {
            if (k)
                m_out += u", "_s;
            emitValue(arg(n, k), scope);
        }
        m_out += u')';
    }

    const Parser &m_p;
    const std::vector<Token> &m_toks;
    const std::vector<Node> &m_nodes;
    const SqlCatalog &m_catalog;
    const JetSql::ParamProbe &m_probe;
    QString m_out;
    bool m_aggregate = false;
    std::deque<Source> m_sourceKeep;
};

} // namespace

std::vector<QString> JetSql::parameterOccurrences(const QString &jetSql)
{
    std::vector<QString> names;
    for (const Token &t : tokenize(jetSql))
        if (t.type == Tok::Param)
            names.push_back(t.text.toString());
    return names;
}

TranslatedSql JetSql::translate(const QString &jetSql, const SqlCatalog &catalog, const ParamProbe &probe)
{
    Parser parser(jetSql);
    const int query = parser.parseStatement();
    Emitter emitter(parser, catalog, probe);
    TranslatedSql result;
    result.sql = emitter.run(query).toUtf8();
    result.occurrences.reserve(parser.params().size());
    for (QStringView name : parser.params())
        result.occurrences.push_back(name.toString());
    return result;
}

} // namespace lineo
