#pragma once
// Functions and collations that give SQLite Jet's meaning. Registered on every connection
// to a working copy before any statement runs.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

struct sqlite3;

namespace lineo {

// Collation "JET": case-insensitive, Russian alphabetical order (Ё with Е, then е before ё),
// word sort (hyphen and apostrophe count only when all else is equal). Texts that differ only
// in case compare equal; any other two texts are ordered.
// jet_like(pattern, text): Jet LIKE (* ? # [abc] [!abc] [a-z]; % and _ plain), case-insensitive.
// jet_fold(text): the key of the prefix index (lower case, ё as е).
// jet_prefix_lo(pattern) / jet_prefix_hi(pattern): bounds on jet_fold(text) for a pattern that
// is a literal prefix followed by * (any other pattern gives bounds that exclude nothing).
// Also the helpers that translated statements call: jet_ucase, jet_lcase, jet_concat (&),
// jet_cstr, jet_right, jet_year/month/day/hour/minute/second, jet_int, jet_fix, jet_cint,
// jet_sgn, jet_pow, jet_divisor (its argument, or the error "Деление на ноль" for zero), jet_val, jet_instr, jet_now, jet_date and the aggregates jet_first, jet_last.
bool registerJetFunctions(sqlite3 *db, QString *error = nullptr);

// The same folding, order and matching, for code that compares outside SQLite.
QString jetFold(const QString &text);
int jetCompare(const QString &a, const QString &b); // <0, 0, >0 as the JET collation
// The equality of the JET collation as a key: jetCompare(a, b) == 0 exactly when the keys are
// equal (the lower-case text; ё stays apart from е).
QString jetEqualityKey(const QString &text);
bool jetLike(const QString &text, const QString &pattern);
// jet_fold's own computation on UTF-8 bytes (also malformed ones). It folds ASCII and the basic
// Cyrillic letters byte by byte and everything else code point by code point; generalOnly
// takes the second way for all of the text, which must give the same bytes.
QByteArray jetFoldUtf8(QByteArrayView utf8, bool generalOnly = false);

// The folded literal run a LIKE pattern starts with (up to its first wildcard or bracket):
// every text the pattern matches has a fold that starts with it. jet_prefix_lo computes it.
QString jetLikePrefix(const QString &pattern);
// The smallest text above every text that starts with foldedPrefix; empty when there is none
// (foldedPrefix empty). jet_prefix_hi computes it from a pattern.
QString jetPrefixUpperBound(const QString &foldedPrefix);

} // namespace lineo
