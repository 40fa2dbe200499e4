/*
 * Keeps the process's single engine, built on the first shared() call.
 */
#include "app/Engine.h"

namespace tw {

Engine& Engine::shared() {
    static Engine engine;
    return engine;
}

} // namespace tw
