#pragma once
// Functions and collations that give SQLite Jet's meaning. Registered on every connection
// to a working copy before any statement runs.

#include "jettext.h"

#include <QString>

struct sqlite3;

namespace lineo {

// Collation "JET": the order of jetCompare (jettext.h).
// jet_like(pattern, text): jetLike.
// jet_fold(text): the key of the prefix index, jetFold.
// jet_prefix_lo(pattern) / jet_prefix_hi(pattern): bounds on jet_fold(text) for a pattern that
// is a literal prefix followed by * (any other pattern gives bounds that exclude nothing).
// Also the helpers that translated statements call: jet_ucase, jet_lcase, jet_concat (&),
// jet_cstr, jet_right, jet_year/month/day/hour/minute/second, jet_int, jet_fix, jet_cint
// (Integer) and jet_clng (Long) with the error "Переполнение" outside the type's range, jet_sgn,
// jet_pow, jet_divisor (its argument, or the error "Деление на ноль" for zero), jet_val,
// jet_instr, jet_now, jet_date and the aggregates jet_first, jet_last.
bool registerJetFunctions(sqlite3 *db, QString *error = nullptr);

} // namespace lineo
