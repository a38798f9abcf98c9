#include "app/headless_shot.h"

namespace coil {

// Weak so that the renderer's own definition, when it is linked in, takes over.
__attribute__((weak)) void RegisterShotCommand(CLI::App&, int&) {}

}  // namespace coil
