// The crunched end screen's stream, drawn into a text page with guard bytes
// after it that must stay as they were.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "resources/crunched_screen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0xFFFF) return 0;
  constexpr size_t kGuard = 64;
  std::vector<uint8_t> page(kCrunchedPageBytes + kGuard, 0xA5);
  DrawCrunchedScreen(data, page.data(), static_cast<uint16_t>(size));
  for (size_t i = kCrunchedPageBytes; i < page.size(); i++) {
    if (page[i] != 0xA5) std::abort();
  }
  return 0;
}
