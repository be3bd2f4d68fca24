#pragma once
// The tree of a Jet statement: queries (UNION parts), SELECT cores, FROM trees and expressions,
// each kind in one array and linked by index.

#include "jetsqltokens.h"

#include <QStringView>
#include <vector>

namespace lineo::jetsql {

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

// A parsed statement. Its tokens and parameter names view the statement's text, which must
// outlive it.
struct ParsedStatement
{
    int query = -1;                   // the statement's query
    std::vector<Token> toks;
    std::vector<Node> nodes;
    std::vector<int> args;            // arguments of functions and IN lists, by Node::argBegin
    std::vector<Core> cores;
    std::vector<Query> queries;
    std::vector<FromNode> froms;
    std::vector<QStringView> params;  // parameter occurrences in order; Node::param indexes it
};

// Parses one statement (a trailing ';' allowed). Throws SqlError with the position of a syntax
// error, on a statement nested too deep and on an invalid #date#.
ParsedStatement parseStatement(const QString &src);

} // namespace lineo::jetsql
