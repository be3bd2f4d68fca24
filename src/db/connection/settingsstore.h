#pragma once
// Where lineo.ini lives. It is read from and written to the program folder; where the file
// there cannot be written (an installed program in a folder the reader may not change), it is
// written to, and from then on read from, the same file in the reader's configuration folder
// ($XDG_CONFIG_HOME/lineon/lineo.ini), seeded from the program folder's file so that its form
// and its other lines are kept.

#include "settings.h"

#include <QString>

namespace lineo {

class SettingsStore
{
public:
    // programIni: <program folder>/lineo.ini; fallbackIni: the reader's copy.
    explicit SettingsStore(QString programIni, QString fallbackIni = defaultFallbackPath());

    // $XDG_CONFIG_HOME/lineon/lineo.ini (~/.config/lineon/lineo.ini when unset).
    static QString defaultFallbackPath();

    // The file read now: the reader's copy when the program folder's file cannot be written
    // and the copy exists, the program folder's otherwise.
    QString readPath() const;
    LineoSettings read() const;
    // Writes to the program folder's file, or to the reader's copy when that fails (with a
    // warning in the log). False when neither can be written.
    bool write(const LineoSettings &settings) const;

private:
    bool programIniWritable() const;

    QString m_programIni;
    QString m_fallbackIni;
};

} // namespace lineo
