// The host's command line: the input split at NUL bytes into arguments.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> args = {"quordemo"};
  std::string arg;
  for (size_t i = 0; i < size; i++) {
    if (data[i] == 0) {
      args.push_back(arg);
      arg.clear();
    } else {
      arg.push_back(static_cast<char>(data[i]));
    }
  }
  // A NUL ends an argument even when it is empty, but bytes left at the end count only if there
  // are some: "a", NUL, NUL, "b" gives "a", "" and "b".
  if (!arg.empty()) args.push_back(arg);
  std::vector<char*> argv;
  // Pointers are taken only once args is complete, since a later push_back could move the strings.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  host::HostOptions options;
  int exitCode = 0;
  host::ParseOptions(static_cast<int>(args.size()), argv.data(), options, exitCode);
  return 0;
}
