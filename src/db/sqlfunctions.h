#pragma once
// Functions and collations that give SQLite Jet's meaning. Registered on every connection
// to a working copy before any statement runs.

#include <QString>

struct sqlite3;

namespace lineo {

// Collation "JET": case-insensitive, Russian alphabetical order (Ё with Е).
// jet_like(pattern, text): Jet LIKE (* ? # [abc] [!abc] [a-z]; % and _ plain), case-insensitive.
// jet_fold(text): the key of the prefix index (lower case, ё as е).
// jet_prefix_lo(pattern) / jet_prefix_hi(pattern): bounds on jet_fold(text) for a pattern that
// is a literal prefix followed by *.
bool registerJetFunctions(sqlite3 *db, QString *error = nullptr);

// The same folding and matching, for code that compares outside SQLite.
QString jetFold(const QString &text);
int jetCompare(const QString &a, const QString &b);
bool jetLike(const QString &text, const QString &pattern);

// The folded literal run a LIKE pattern starts with (up to its first wildcard or bracket):
// every text the pattern matches has a fold that starts with it. jet_prefix_lo computes it.
QString jetLikePrefix(const QString &pattern);
// The smallest text above every text that starts with foldedPrefix; empty when there is none
// (foldedPrefix empty). jet_prefix_hi computes it from a pattern.
QString jetPrefixUpperBound(const QString &foldedPrefix);

} // namespace lineo
