#pragma once
// What the program sets up around its windows: Russian texts and dates in Qt's own dialogs,
// the number format with the point, the application's names without a display name (the
// platform would append it to every window caption).

#include <QByteArray>
#include <QList>
#include <QMap>

class QApplication;

namespace lineo::ProgramSetup {

// Locale variables of an environment, by name.
using LocaleEnvironment = QMap<QByteArray, QByteArray>;

// The assignments that give the environment a Russian time category and leave every other
// category as it was; an empty value unsets the variable. None when dates are Russian already.
QList<std::pair<QByteArray, QByteArray>> russianTimeCategory(const LocaleEnvironment &environment);

// Before the application object: Qt reads the system locale once, at its first use, and its
// file dialog writes dates in that locale's time category. Reads it with a Russian time
// category and leaves the process environment as it was (child processes and the C library
// keep the reader's settings).
void readSystemLocaleWithRussianDates();

// After it: the application's name, Qt's Russian translations (with the texts they lack) and
// the C number locale for the program's own numbers.
void setUpApplication(QApplication &app);

} // namespace lineo::ProgramSetup
