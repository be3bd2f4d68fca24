#pragma once

#include <QString>

namespace lineo {

// The folder of the running program's file, with a trailing separator.
QString programFolder();

} // namespace lineo
