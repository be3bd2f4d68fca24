/*
 * Builds the shared state on the first call; later calls get the same object.
 */
#include "appstate.h"

namespace lineo {

AppState &AppState::instance()
{
    static AppState state;
    return state;
}

} // namespace lineo
