/*
 * Gives a SQLite connection Jet's text order and functions, so that translated statements can call
 * them by name. registerJetFunctions is the entry point: it binds each callback above it to a jet_
 * name, and SQLite then calls them as it evaluates rows. A scalar callback reads its arguments,
 * usually answers null for a null one, and sets one result or an error that stops the statement.
 * Text rules come from jettext and date arithmetic from the jet namespace. State outlives a call
 * in three places: the compiled LIKE pattern, the per-thread fold buffer and the value kept by
 * First and Last.
 */
#include "sqlfunctions.h"

#include "db/jet/jetformat.h"

#include <QDateTime>
#include <sqlite3.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

// The SQLite side of the dialect: Jet's text rules (jettext.h) and Jet's functions as SQLite
// collations and functions.

namespace lineo {

namespace {

// Jet's message for a number outside the range of its type.
constexpr char JetOverflowMessage[] = "Переполнение";

// --- SQLite glue -------------------------------------------------------------------------------

int jetCollation(void *, int na, const void *a, int nb, const void *b)
{
    // SQLite passes byte lengths and promises no terminating zero, so both lengths go along. A
    // result of 0 makes two texts the same for =, GROUP BY and unique indexes under this
    // collation: "Анна" and "анна" are one value, "ё" and "е" are two.
    return jetCompareUtf8(static_cast<const unsigned char *>(a), na, static_cast<const unsigned char *>(b), nb);
}

void likeDeletePattern(void *p) { delete static_cast<JetLikePattern *>(p); }

// The pattern is argument 0 and the text argument 1. Compiling the pattern is the costly part, so
// it is stored as auxiliary data of argument 0, which SQLite can keep between rows while that
// argument is a constant. With a pattern that changes from row to row it is compiled each time.
void fnLike(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // The text is fetched before its length: the first call may convert the value to UTF-8, and
    // the length must be that of the converted form.
    const unsigned char *text = sqlite3_value_text(argv[1]);
    const int textBytes = sqlite3_value_bytes(argv[1]);
    auto *pat = static_cast<JetLikePattern *>(sqlite3_get_auxdata(ctx, 0));
    if (!pat) {
        const unsigned char *pattern = sqlite3_value_text(argv[0]);
        const int patternBytes = sqlite3_value_bytes(argv[0]);
        // Ownership passes to SQLite here, which may run the destructor at once. The new object
        // must therefore not be used through its own pointer; it is read back with
        // sqlite3_get_auxdata, which gives null if it was dropped.
        sqlite3_set_auxdata(ctx, 0, new JetLikePattern(pattern, patternBytes), likeDeletePattern);
        pat = static_cast<JetLikePattern *>(sqlite3_get_auxdata(ctx, 0));
        if (!pat) { // SQLite chose not to keep it (allocation failure path); compile again
            const JetLikePattern local(pattern, patternBytes);
            sqlite3_result_int(ctx, local.matchesUtf8(text, textBytes) ? 1 : 0);
            return;
        }
    }
    sqlite3_result_int(ctx, pat->matchesUtf8(text, textBytes) ? 1 : 0);
}

void resultString(sqlite3_context *ctx, std::string &&s)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes before returning. The caller's string dies soon
    // after, so SQLITE_STATIC would leave the result pointing at freed memory.
    sqlite3_result_text64(ctx, s.data(), s.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

void fnFold(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const unsigned char *text = sqlite3_value_text(argv[0]);
    const int bytes = sqlite3_value_bytes(argv[0]);
    // Null was ruled out above, so a missing text here means the conversion ran out of memory.
    if (!text)
        return sqlite3_result_error_nomem(ctx);
    // One buffer per thread, handed over as transient: SQLite copies the fold into the result
    // register's own buffer, which it reuses from row to row, so that an index build
    // allocates nothing per row.
    thread_local std::string out;
    // clear() keeps the capacity, and it is required: jetFoldUtf8Append adds to what the buffer
    // holds, so the previous row's fold would otherwise lead the result.
    out.clear();
    jetFoldUtf8Append(text, size_t(bytes), out);
    sqlite3_result_text64(ctx, out.data(), out.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

// Lower end of the range a LIKE pattern can match among folded texts: 'Ab*' gives 'ab'. A pattern
// that opens with a wildcard or bracket gives the empty text, which is below or equal to every
// text.
void fnPrefixLo(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    resultString(ctx, jetLikePrefixUtf8(sqlite3_value_text(argv[0]), sqlite3_value_bytes(argv[0])));
}

// Upper end of the same range, itself excluded: 'Ab*' has the prefix 'ab', whose last code point
// is raised by one to give 'ac'. The bound is on folded text, so it must be compared with jet_fold
// of a column, bytewise, and not with the column itself.
void fnPrefixHi(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    std::string out;
    if (!jetPrefixUpperBoundUtf8(sqlite3_value_text(argv[0]), sqlite3_value_bytes(argv[0]), &out)) {
        // No upper bound: any blob sorts above every text.
        sqlite3_result_blob(ctx, "", 0, SQLITE_STATIC);
        return;
    }
    resultString(ctx, std::move(out));
}

QString valueText(sqlite3_value *v)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

void resultQString(sqlite3_context *ctx, const QString &s)
{
    // The UTF-8 copy is local, so the result has to be passed as transient.
    const QByteArray u = s.toUtf8();
    sqlite3_result_text64(ctx, u.constData(), sqlite3_uint64(u.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
}

// Goes through QString because SQLite's own upper() changes ASCII letters only. The result may be
// longer than the argument, as Qt maps "ß" to "SS".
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
        // 3.0 becomes "3", where SQLite's own conversion would write "3.0". From 1e15 on, and for
        // fractions, %.15g is used: 0.1 + 0.2 gives "0.3", and 1e15 gives "1e+15".
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
            std::snprintf(buf, sizeof buf, "%.0f", d);
        else
            std::snprintf(buf, sizeof buf, "%.15g", d);
        return buf;
    }
    case SQLITE_NULL:
        // Null turns into empty text here, so callers that must tell null from empty test for it
        // first.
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
        // Set for an empty text too, so '' & Null is '' while Null & Null stays null.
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
    // The count is kept in 64 bits, so a huge one simply returns the whole text; 0 returns an
    // empty text, not null.
    const sqlite3_int64 n = sqlite3_value_int64(argv[1]);
    if (n < 0)
        return sqlite3_result_error(ctx, "Неверный аргумент функции Right", -1);
    const std::string s = jetText(argv[0]);
    // Walk back n code points.
    size_t pos = s.size();
    sqlite3_int64 left = n;
    while (pos > 0 && left > 0) {
        --pos;
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so the walk passes them until it
        // stands on a lead byte. Right('Мария', 2) starts at byte 10, steps to 8 and then 6, and
        // returns the last four bytes, "ия".
        while (pos > 0 && (static_cast<unsigned char>(s[pos]) & 0xC0) == 0x80)
            --pos;
        --left;
    }
    sqlite3_result_text64(ctx, s.data() + pos, s.size() - pos, SQLITE_TRANSIENT, SQLITE_UTF8);
}

// Reads a number, accepting text that looks like one, such as '12'. On false, for null or other
// text, *out is left unset, so callers must test the result before using it.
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

// Part selects the field at compile time, 0 to 5 for year to second; the numbers must match the
// registrations of jet_year to jet_second. The date is validated before it is taken apart, and
// anything invalid gives null. For 14:30:05 msecOfDay is 52205000: / 3600000 is 14, / 60000 is 870
// and % 60 leaves 30, / 1000 is 52205 and % 60 leaves 5.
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
    // Integers are returned as they are, since a trip through double would lose digits above 2^53.
    // The two variants differ only below zero: for -2.5 Int gives -3 and Fix gives -2.
    const int t = sqlite3_value_numeric_type(argv[0]);
    if (t == SQLITE_INTEGER)
        return sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
    if (t != SQLITE_FLOAT)
        return sqlite3_result_null(ctx);
    const double d = sqlite3_value_double(argv[0]);
    sqlite3_result_double(ctx, Floor ? std::floor(d) : std::trunc(d));
}

// CInt (Integer) and CLng (Long): rounding half to even, as Jet does; a result outside the
// type's range stops the statement, as Jet's overflow does. \ and Mod round their operands
// as CLng.
template<typename Type>
void fnRoundEven(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    constexpr auto lowest = std::numeric_limits<Type>::min();
    constexpr auto highest = std::numeric_limits<Type>::max();
    const int t = sqlite3_value_numeric_type(argv[0]);
    if (t == SQLITE_INTEGER) {
        const sqlite3_int64 v = sqlite3_value_int64(argv[0]);
        if (v < lowest || v > highest)
            return sqlite3_result_error(ctx, JetOverflowMessage, -1);
        return sqlite3_result_int64(ctx, v);
    }
    if (t != SQLITE_FLOAT)
        return sqlite3_result_null(ctx);
    // nearbyint follows the current rounding mode, which by default takes halves to even: 2.5
    // gives 2 and 3.5 gives 4. The range is tested after rounding, so for CInt 32767.4 passes as
    // 32767 while 32767.5 becomes 32768 and overflows. The test must also precede the cast below,
    // which is undefined for a double that does not fit.
    const double v = std::nearbyint(sqlite3_value_double(argv[0]));
    // Also false for NaN.
    if (!(v >= double(lowest) && v <= double(highest)))
        return sqlite3_result_error(ctx, JetOverflowMessage, -1);
    sqlite3_result_int64(ctx, sqlite3_int64(v));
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
    // The result is a double even for whole operands. A negative base with a fractional exponent
    // yields NaN, which SQLite turns into null.
    sqlite3_result_double(ctx, std::pow(a, b));
}

// The right operand of /, \ and Mod: Jet stops the statement on a zero divisor where SQLite
// would give null.
void fnDivisor(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    double d;
    if (numericArg(argv[0], &d) && d == 0)
        return sqlite3_result_error(ctx, "Деление на ноль", -1);
    // The original value is passed on rather than d, so its type survives and an integer division
    // stays one. Null also passes through, leaving the quotient null.
    sqlite3_result_value(ctx, argv[0]);
}

// Val: the number at the start of a text (blanks ignored), 0 when there is none.
void fnVal(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    // Blanks are dropped everywhere, not just in front, so '1 2 3abc' is read as 123.
    std::string s = jetText(argv[0]);
    std::string compact;
    for (char c : s)
        if (c != ' ' && c != '\t')
            compact += c;
    char *end = nullptr;
    const double d = std::strtod(compact.c_str(), &end);
    if (end == compact.c_str())
        return sqlite3_result_int(ctx, 0);
    // Whole results become integers while they are small enough for a double to hold exactly; 9e15
    // lies just under 2^53.
    if (d == std::floor(d) && std::fabs(d) < 9e15)
        return sqlite3_result_int64(ctx, sqlite3_int64(d));
    sqlite3_result_double(ctx, d);
}

// InStr([start,] text, sought): 1-based position, 0 when absent; case-insensitive.
void fnInstr(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    // Registered for two and for three arguments; base is the index of the text, 0 or 1, according
    // to whether a start comes first.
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
    // A start one past the end is still let through, because an empty sought text is found there.
    if (start > text.size() + 1)
        return sqlite3_result_int(ctx, 0);
    // The position counts from the beginning of the text, not from start: InStr(3, 'ababab', 'B')
    // searches from index 2, finds 3 and returns 4. Positions are UTF-16 units. Matching is Qt's,
    // not the LIKE fold, so "е" does not find "ё".
    const qsizetype at = text.indexOf(sought, start - 1, Qt::CaseInsensitive);
    sqlite3_result_int64(ctx, at < 0 ? 0 : at + 1);
}

void fnNow(sqlite3_context *ctx, int, sqlite3_value **)
{
    // The clock is read once, so that date and time belong to the same moment even around
    // midnight.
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
    // SQLite allocates this block zeroed on the group's first row and returns the same one for
    // later rows. It holds an owned value pointer followed by one byte for the flag, hence the
    // size plus 1.
    auto **slot = static_cast<sqlite3_value **>(sqlite3_aggregate_context(ctx, sizeof(sqlite3_value *) + 1));
    if (!slot)
        return sqlite3_result_error_nomem(ctx);
    // The flag, not the pointer, records that a row was taken. A null in the first row counts as
    // taken, so First does not go on to a later value.
    bool &seen = *reinterpret_cast<bool *>(reinterpret_cast<char *>(slot) + sizeof(sqlite3_value *));
    if (seen && !Last)
        return;
    // Freeing a null pointer does nothing, which covers the first row. The argument lives only for
    // this call, so a duplicate is kept, and Last replaces it on every row.
    sqlite3_value_free(*slot);
    *slot = sqlite3_value_dup(argv[0]);
    seen = true;
}

void aggFinal(sqlite3_context *ctx)
{
    // Size 0 asks for the existing block without creating one. There is none when the group had no
    // rows, and the result is then null.
    auto **slot = static_cast<sqlite3_value **>(sqlite3_aggregate_context(ctx, 0));
    if (!slot || !*slot)
        return sqlite3_result_null(ctx);
    // sqlite3_result_value copies the value, so the duplicate can be freed right after; SQLite
    // releases the block itself but not what it points to.
    sqlite3_result_value(ctx, *slot);
    sqlite3_value_free(*slot);
    *slot = nullptr;
}

} // namespace

// Must run on each connection that uses these names, before any statement or index that mentions
// them. It stops at the first failure and returns false, with earlier registrations left in place;
// error may be null.
bool registerJetFunctions(sqlite3 *db, QString *error)
{
    // SQLite accepts only deterministic functions in an index expression, which an index on
    // jet_fold(column) needs. That also means a change to the fold or to the JET order makes
    // indexes already built with them inconsistent. SQLITE_INNOCUOUS permits use in views and
    // other schema parts even when the schema is not trusted.
    const int pure = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    const int volatileFn = SQLITE_UTF8 | SQLITE_INNOCUOUS;
    struct Scalar
    {
        const char *name;
        // -1 accepts any number of arguments; otherwise SQLite picks the entry by name and count,
        // which is why jet_instr can be listed twice.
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
        {"jet_cint", 1, fnRoundEven<qint16>, pure},
        {"jet_clng", 1, fnRoundEven<qint32>, pure},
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
        // sqlite3_errmsg describes the latest call on the connection, so it is read before
        // anything else uses db.
        if (error)
            *error = QStringLiteral("SQLite: %1: %2").arg(QLatin1String(what), QString::fromUtf8(sqlite3_errmsg(db)));
        return false;
    };
    if (sqlite3_create_collation_v2(db, "JET", SQLITE_UTF8, nullptr, jetCollation, nullptr) != SQLITE_OK)
        return fail("JET");
    for (const Scalar &s : scalars)
        if (sqlite3_create_function_v2(db, s.name, s.args, s.flags, nullptr, s.fn, nullptr, nullptr, nullptr) != SQLITE_OK)
            return fail(s.name);
    // An aggregate passes null for the scalar callback and supplies step and final instead. Its
    // result depends on the order in which SQLite delivers the rows of a group.
    if (sqlite3_create_function_v2(db, "jet_first", 1, SQLITE_UTF8 | SQLITE_INNOCUOUS, nullptr, nullptr,
                                   aggStep<false>, aggFinal, nullptr) != SQLITE_OK)
        return fail("jet_first");
    if (sqlite3_create_function_v2(db, "jet_last", 1, SQLITE_UTF8 | SQLITE_INNOCUOUS, nullptr, nullptr,
                                   aggStep<true>, aggFinal, nullptr) != SQLITE_OK)
        return fail("jet_last");
    return true;
}

} // namespace lineo
