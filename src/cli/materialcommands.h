#pragma once
// lineo-cli picture and note: a person's stored pictures and note, a state's coat of arms.

namespace lineo::cli {

class Arguments;
class Console;

// Writes the k-th picture of the person (from 1, in the card's order), or the coat of arms of
// a state, as PNG to the file given; never over the database read or another Jet file unless
// --force.
int runPicture(const Arguments &arguments, Console &console);
// Writes the person's note as plain text, or as HTML.
int runNote(const Arguments &arguments, Console &console);

} // namespace lineo::cli
