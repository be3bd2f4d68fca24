#pragma once
// Settings that come with the installation of the database rather than with the program.

#include <QString>

namespace lineo {

// The database password: environment variable LINEO_DB_PASSWORD when set, else key Password
// of section [Database] in $XDG_CONFIG_HOME/lineon/database.conf (~/.config/lineon by
// default), else empty. Never logged or shown.
QString deploymentPassword();

// The file the password is read from when the environment does not give it.
QString deploymentSettingsFile();

} // namespace lineo
