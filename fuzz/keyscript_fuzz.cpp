// The headless host's key script, as given on the command line.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/keyscript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<keyscript::Item> items;
  std::string error;
  keyscript::Parse(std::string(reinterpret_cast<const char*>(data), size), items, error);
  return 0;
}
