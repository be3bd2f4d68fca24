#include "mainoperations.h"

namespace lineo {

namespace {
MainOperations *g_instance = nullptr;
}

MainOperations *MainOperations::instance()
{
    return g_instance;
}

void MainOperations::setInstance(MainOperations *operations)
{
    g_instance = operations;
}

} // namespace lineo
