#include "jetsqlemitter.h"

#include "sqlfunctions.h"

#include <algorithm>
#include <deque>
#include <numeric>

using namespace Qt::StringLiterals;

namespace lineo::jetsql {

namespace {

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
    {"clng", 1, 1, "jet_clng", FnKind::Plain, ValueType::Number},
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
    Emitter(const ParsedStatement &p, const SqlCatalog &catalog, const JetSql::ParamProbe &probe)
        : m_p(p), m_toks(p.toks), m_nodes(p.nodes), m_catalog(catalog), m_probe(probe)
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
    int arg(const Node &n, int k) const { return m_p.args[size_t(n.argBegin + k)]; }

    static constexpr size_t MaxConcatParts = 127;

    // --- queries ---

    void emitQuery(int qi, const Scope *parent, Context ctx)
    {
        const Query &q = m_p.queries[size_t(qi)];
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
        const FromNode &f = m_p.froms[size_t(fi)];
        if (f.join) {
            addSources(f.left, scope, nested);
            addSources(f.right, scope, nested || m_p.froms[size_t(f.right)].join);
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
        const FromNode &f = m_p.froms[size_t(fi)];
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
        const bool nested = m_p.froms[size_t(f.right)].join;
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
        // Two plain columns of one name are told apart by their table, as Jet does. Names of one
        // spelling have one length: only columns of equal length are compared.
        std::vector<size_t> bySize(outs.size());
        std::iota(bySize.begin(), bySize.end(), size_t(0));
        std::sort(bySize.begin(), bySize.end(),
                  [&outs](size_t a, size_t b) { return outs[a].name.size() < outs[b].name.size(); });
        std::vector<size_t> clash;
        for (size_t from = 0, to = 0; from < bySize.size(); from = to) {
            const qsizetype size = outs[bySize[from]].name.size();
            while (to < bySize.size() && outs[bySize[to]].name.size() == size)
                ++to;
            for (size_t k = from; k < to; ++k) {
                const OutCol &o = outs[bySize[k]];
                if (o.named || !o.col)
                    continue;
                for (size_t j = from; j < to; ++j)
                    if (j != k && sameName(outs[bySize[j]].name, o.name)) {
                        clash.push_back(bySize[k]);
                        break;
                    }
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
            if (m_p.froms[size_t(f)].join)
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
        const Core &c = m_p.cores[size_t(ci)];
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
            if (t.size() > 2 && t[0] == u'&') {
                bool fits = false;
                const qlonglong value = t.mid(2).toLongLong(&fits, 16);
                if (!fits)
                    fail(u"Переполнение: число %1 не помещается в числовой тип (позиция %2)."_s
                             .arg(t.toString())
                             .arg(tok(n.tok).pos + 1));
                m_out += QString::number(value);
            } else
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
            // All parts go to one function call, and SQLite takes at most 127 arguments.
            if (parts.size() > MaxConcatParts)
                fail(u"Запрос слишком сложен: в выражении больше %1 частей, соединённых знаком &."_s.arg(MaxConcatParts));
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
            m_out += u"(jet_clng("_s;
            emitValue(n.a, scope);
            m_out += n.op == Op::Mod ? u") % jet_divisor(jet_clng("_s : u") / jet_divisor(jet_clng("_s;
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

    const ParsedStatement &m_p;
    const std::vector<Token> &m_toks;
    const std::vector<Node> &m_nodes;
    const SqlCatalog &m_catalog;
    const JetSql::ParamProbe &m_probe;
    QString m_out;
    bool m_aggregate = false;
    std::deque<Source> m_sourceKeep;
};

} // namespace

QString emitSqlite(const ParsedStatement &statement, const SqlCatalog &catalog, const JetSql::ParamProbe &probe)
{
    return Emitter(statement, catalog, probe).run(statement.query);
}

} // namespace lineo::jetsql
