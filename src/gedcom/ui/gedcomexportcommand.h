#pragma once
// "Экспорт в GEDCOM…": asks where to write (the reader's documents folder, "Lineo.ged"),
// writes the database there with a progress window that can cancel, and says how it went.

#include <QString>

class QWidget;

namespace lineo {

class LineoDatabase;

namespace GedcomExportCommand {

// The whole command, from the file dialog to the outcome box.
void run(QWidget *parent, LineoDatabase *database);
// The export into path (replacing what is there) with the progress window and the outcome
// box; true when written.
bool exportTo(QWidget *parent, LineoDatabase *database, const QString &path);

} // namespace GedcomExportCommand

} // namespace lineo
