#pragma once
// lineo-cli picture and note: a person's stored pictures and note.

#include "db/connection/lineodatabase.h"

namespace lineo::cli {

// Writes the k-th picture of the person (from 1, in the card's order) as PNG to outPath.
int runPicture(LineoDatabase &db, qint64 person, int index, const QString &outPath);
// Writes the person's note as plain text, or as HTML.
int runNote(LineoDatabase &db, qint64 person, bool html);

} // namespace lineo::cli
