// The module path: the player's checks and mending, libxmp's loaders, and a
// couple of seconds of mixing in one of two card formats.
#include <cstddef>
#include <cstdint>

#include "music/module_trial.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TryModule(data, size, 2, size % 2 == 1);
  return 0;
}
