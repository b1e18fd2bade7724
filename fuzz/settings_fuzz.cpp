// The settings file's text: whatever it holds, every line is applied or
// told in one short line of printable text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > host::kMostSettingsBytes) return 0;
  host::HostOptions options;
  std::vector<std::string> complaints;
  host::ApplySettings(std::string(reinterpret_cast<const char*>(data), size), "q.conf", options,
                      complaints);
  for (const std::string& c : complaints) {
    if (c.size() > 200) std::abort();
    for (char ch : c) {
      if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) std::abort();
    }
  }
  return 0;
}
