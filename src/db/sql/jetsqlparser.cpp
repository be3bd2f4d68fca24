/*
 * Turns the text of one Jet statement into a tree by recursive descent. The constructor tokenizes
 * the text, parseStatement moves the cursor m_i over the tokens from the query down through SELECT
 * cores, FROM trees and expressions, and take then hands the finished arrays over. Results are
 * appended to one array per kind and passed upwards as indices, so a growing array breaks no link
 * between parent and child. Names are not looked up here, and an error throws and abandons the
 * whole parse.
 */
#include "jetsqlparser.h"

#include "db/jet/jetformat.h"

#include <QDate>
#include <QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace lineo::jetsql {

namespace {

// Serves a single statement. It keeps a reference to the text and its tokens view the same text,
// so the string passed in must outlive both the parser and the tree taken from it.
class Parser
{
public:
    explicit Parser(const QString &src) : m_src(src), m_toks(tokenize(src))
    {
        // Each node uses up at least one token of its own, so the token count is an upper bound
        // and m_nodes does not reallocate while parsing.
        m_nodes.reserve(m_toks.size());
    }

    int parseStatement()
    {
        const int q = parseQuery();
        while (isOp(cur(), ";"))
            ++m_i;
        // Without this check "SELECT a b" would end quietly after a: the select list takes an
        // alias only after AS, so nothing below claims b and it is reported here.
        if (cur().type != Tok::End)
            syntaxError();
        return q;
    }

    const std::vector<Token> &toks() const { return m_toks; }
    // The tree, once parseStatement has run.
    ParsedStatement take(int query)
    {
        // The arrays are moved, not copied, so the parser is spent afterwards and this can be
        // called once.
        ParsedStatement s;
        s.query = query;
        s.toks = std::move(m_toks);
        s.nodes = std::move(m_nodes);
        s.args = std::move(m_args);
        s.cores = std::move(m_cores);
        s.queries = std::move(m_queries);
        s.froms = std::move(m_froms);
        s.params = std::move(m_params);
        return s;
    }
private:
    const Token &cur() const { return m_toks[m_i]; }
    // Looking past the end yields the last token, which is End, so lookahead needs no bounds check
    // by the caller.
    const Token &peek(int k = 1) const { return m_toks[std::min(m_i + size_t(k), m_toks.size() - 1)]; }

    [[noreturn]] void syntaxError() const
    {
        const Token &t = cur();
        if (t.type == Tok::End)
            fail(u"Синтаксическая ошибка: запрос неожиданно закончился."_s);
        // The excerpt starts at the offending token and is cut to 24 characters or to what remains
        // of the text. Positions count from 0 inside and from 1 in messages.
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
    // Chains such as a + b + c are built in loops, so they add no nesting while parsing, yet each
    // operator makes the tree one level taller for whoever walks it later. A leaf has height 1, so
    // 999 chained additions reach 1000 and pass, and one more is refused.
    static constexpr int MaxHeight = 1000;

    [[noreturn]] void tooDeep() const
    {
        fail(u"Запрос слишком сложен: вложенность выражений, подзапросов или соединений превышает %1 (позиция %2)."_s
                 .arg(MaxNesting)
                 .arg(cur().pos + 1));
    }

    // Counts one level of recursion for as long as the object lives. Each method that can re-enter
    // itself through the input must hold one across the recursive call; the 201st level throws.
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

    // Appends a node and returns its index. Children must be added first and arguments already
    // stored in m_args, because the height is one more than the tallest of them. A subquery hangs
    // on Node::query and is not counted, so its expressions start again from height 1.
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

    // Looks ahead without moving the cursor. The scan needs no bound, since the End token is not a
    // bracket and stops it.
    bool atSelectStart() const
    {
        // SELECT or ( SELECT ...
        size_t k = m_i;
        while (isOp(m_toks[k], "("))
            ++k;
        return isKw(m_toks[k], K_SELECT);
    }

    // Parses cores joined by UNION. The query is built in a local and stored last, because a
    // subquery inside it appends to m_queries meanwhile; inner queries therefore get lower indices
    // than the one around them.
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
        // parseCore leaves ORDER BY unread, so in "SELECT a FROM t UNION SELECT b FROM u ORDER BY
        // 1" the order reaches this point and belongs to the whole union. With a single core it is
        // stored on that core instead, and Query::orderBy stays empty.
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

    // Brackets around a core leave no trace in the tree: the inner core's index is returned. An
    // ORDER BY inside them belongs to that core alone. Every query passes through here, so the
    // guard also bounds subqueries within subqueries.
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

    // Reads the clauses in their fixed order; one that is absent keeps -1 or an empty list, and
    // FROM may be absent too. As with queries, the core is stored only when complete, after the
    // cores of its subqueries.
    int parseCore()
    {
        Core c;
        c.selectTok = int(m_i);
        expectWord(K_SELECT);
        // DISTINCTROW and ALL are accepted but set no flag in the core.
        if (acceptWord(K_DISTINCT))
            c.distinct = true;
        else if (!acceptWord(K_DISTINCTROW))
            acceptWord(K_ALL);
        if (acceptWord(K_TOP)) {
            // TOP takes a number literal only, neither a parameter nor an expression. The token
            // index is kept and the number itself is not examined here.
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
                // After AS any identifier will do, even a keyword, since nothing else can stand in
                // this place; a quoted string is accepted as well.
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

    // Joins group to the left: "a INNER JOIN b ON x LEFT JOIN c ON y" becomes a left join whose
    // left side is the inner join of a and b. Brackets are the way to get another grouping,
    // through parseFromPrimary.
    int parseJoin()
    {
        int left = parseFromPrimary();
        for (int joins = 0;; ++joins) {
            // FROM nodes carry no height as expressions do, and this loop does not recurse, so the
            // depth of a left-leaning chain is bounded here: 200 joins pass, 201 fail.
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
            // OUTER is optional after LEFT and RIGHT; after INNER it is left unread and fails at
            // the JOIN expected next.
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
            // Marks the root of what stood in brackets, be it a join or a lone table, since the
            // tree's shape alone does not tell that brackets were written.
            m_froms[size_t(inner)].parenthesized = true;
            return inner;
        }
        // A table name is a single token: a reserved word, or a name with a dot or space in it,
        // has to be written in square brackets.
        if ((cur().type != Tok::Ident || isReserved(cur())) && cur().type != Tok::Bracket)
            syntaxError();
        FromNode t;
        t.tableTok = int(m_i++);
        if (acceptWord(K_AS)) {
            if (cur().type != Tok::Ident && cur().type != Tok::Bracket)
                syntaxError();
            t.aliasTok = int(m_i++);
        } else if ((cur().type == Tok::Ident && !isReserved(cur())) || cur().type == Tok::Bracket) {
            // An alias without AS must not be a reserved word, or the keyword that opens the next
            // clause would be swallowed as the table's alias.
            t.aliasTok = int(m_i++);
        }
        m_froms.push_back(t);
        return int(m_froms.size()) - 1;
    }

    // Expressions, by Jet's precedence (lowest first).
    int parseExpr(bool selectItem = false)
    {
        // The flag says whether a star may stand as an operand. Only the select list passes true;
        // any nested call without the argument switches it off.
        m_selectItem = selectItem;
        return parseBinary(0);
    }

    // Handles one logical operator per level and asks the next level for both operands, so a
    // higher level binds tighter. For "a OR b AND c", level 3 takes a, then level 4 returns "b AND
    // c" whole as the right side of OR.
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

    // NOT binds looser than comparison, so "NOT a = b" negates the result of a = b, and tighter
    // than AND. It recurses to allow NOT NOT a, hence the guard.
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

    // Comparisons, IS NULL, LIKE, BETWEEN and IN share one level and group to the left: "a < b <
    // c" compares the result of a < b with c. Operands come from parseConcat, so arithmetic and &
    // bind tighter.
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
            // NOT is consumed only when LIKE, BETWEEN or IN follows, so one of the three branches
            // below is then sure to use the flag. Any other NOT stays unread for the caller.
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
                // The bounds are read below the level of AND, so the first AND separates them. "x
                // BETWEEN 1 AND 2 AND y" thus gives the range 1 to 2, joined with y by a logical
                // AND.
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
                    // Items are gathered in a local list first, because nested calls append their
                    // own arguments to m_args. For "x IN (f(1, 2), 3)" the call fills slots 0 and
                    // 1, and the list then gets argBegin 2 and argCount 2, unbroken.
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
        // next parses an operand at the tighter level. After a match the whole list is tried again
        // on the new token, so operators of one level mix from left to right: 10 - 3 + 2 is (10 -
        // 3) + 2 = 9.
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

    // A sign applies to the whole power after it: -2 ^ 2 is -(2 ^ 2) = -4. A plus sign is read and
    // leaves no node.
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

    // Powers group to the left, unlike in mathematical notation: 2 ^ 3 ^ 2 is (2 ^ 3) ^ 2 = 64.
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
        // The reference stays good after m_i advances, since m_toks does not change during
        // parsing; the date and parameter cases rely on that.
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
            // Each occurrence gets its own number, even for a repeated name: ":a, :b, :a" yields
            // 0, 1 and 2. A "?" has an empty name.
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
                // parseExpr clears the flag, which bars a star inside the brackets, so it is put
                // back for the rest of the select item.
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
            // A word before "(" is tested for a call ahead of the keyword checks, so Left(s, 2)
            // works as a function although LEFT also begins a join.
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
                // Jet's True is -1, not 1.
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

    // Reads name, t.name, t!name or t.*. The first token is taken for the column and becomes the
    // qualifier once "." or "!" follows. After the separator even a keyword is accepted, since
    // only a name can stand there.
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
            // The lone star of Count(*) becomes a Star node as the only argument. Beside other
            // arguments a star is refused, because parseExpr is called with the flag off.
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
        // Stored after all arguments are parsed, so that the range in m_args is contiguous, as for
        // an IN list.
        n.argBegin = int(m_args.size());
        n.argCount = int(list.size());
        m_args.insert(m_args.end(), list.begin(), list.end());
        return add(n);
    }

    // #m/d/yyyy#, #yyyy-mm-dd#, either with an optional time h:mm[:ss] [AM|PM]; or a time alone.
    static double parseDate(const Token &t)
    {
        const QString text = t.text.toString().trimmed();
        // fail throws, so bad does not return and the code after each check may rely on it.
        auto bad = [&]() -> double {
            fail(u"Неверная дата #%1# в тексте запроса (позиция %2)."_s.arg(text).arg(t.pos + 1));
        };
        const QStringList parts = text.split(u' ', Qt::SkipEmptyParts);
        if (parts.isEmpty())
            bad();
        // 1899-12-30 is day zero of Jet's dates and stays in place when the literal holds only a
        // time.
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
                    // A third separator brings count to 3, one past the arrays, so count is tested
                    // before lens is read. The limit of four digits also keeps the number small.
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
            // Four digits in front mean year, month, day; otherwise the month comes first whatever
            // the separator or locale, so #3/4/2020# is 4 March.
            if (lens[0] == 4) {
                y = nums[0];
                m = nums[1];
                d = nums[2];
            } else {
                m = nums[0];
                d = nums[1];
                y = nums[2];
                // Years of one or two digits fall into 1930 to 2029: 29 gives 2029 and 30 gives
                // 1930. Three digits are taken as written.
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
                // The mark needs a space before it, since "30PM" fails as minutes. 12 AM becomes
                // hour 0, 12 PM stays 12 and 1 PM becomes 13.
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
            // 1:30 PM gives ((13 * 60 + 30) * 60) * 1000 = 48600000; the largest time of a day
            // still fits an int.
            msec = ((h * 60 + mi) * 60 + s) * 1000;
        }
        // Rejects leftover words, years outside 100 to 9999 and days the calendar lacks, such as
        // 30 February.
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
    // Runs parallel to m_nodes; add pushes to both, and a node appended any other way would shift
    // the two apart.
    std::vector<int> m_heights; // of each node's subtree
    std::vector<int> m_args;
    std::vector<Core> m_cores;
    std::vector<Query> m_queries;
    std::vector<FromNode> m_froms;
    std::vector<QStringView> m_params;
};

} // namespace

ParsedStatement parseStatement(const QString &src)
{
    // Tokenizing happens in this constructor, so an unclosed string or a bad character is reported
    // before any syntax error.
    Parser parser(src);
    const int query = parser.parseStatement();
    return parser.take(query);
}

} // namespace lineo::jetsql
