// Which backend runs: the headless host when asked for, otherwise the
// terminal with the window.
#include "host/select.h"

#include <cstdio>

#include "host/headless.h"
#include "host/interactive/interactive.h"
#include "host/sound/sdl_audio.h"

namespace host {

std::unique_ptr<pc::Host> CreateHost(const HostOptions& options) {
  if (options.headless) return CreateHeadlessHost(options);
  return CreateInteractiveHost(options);
}

int ListAudioDevices() {
  std::vector<std::string> names;
  std::string why;
  if (!AudioDeviceNames(names, why)) {
    std::fprintf(stderr, "quordemo: no sound device (%s)\n", why.c_str());
    return 1;
  }
  for (const std::string& name : names) std::printf("%s\n", name.c_str());
  return 0;
}

}  // namespace host
