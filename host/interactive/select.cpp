// Which backend runs: the headless host when asked for, otherwise the
// person's host (the terminal or the console for text mode, with the window).
// The Windows program makes the same choice.
#include "host/select.h"

#include <cstdio>
#include <string>
#include <vector>

#include "host/headless.h"
#include "host/interactive/interactive.h"
#include "host/sound/sdl_audio.h"
#include "platform/files.h"

namespace host {

std::unique_ptr<pc::Host> CreateHost(const HostOptions& options) {
  if (options.headless) return CreateHeadlessHost(options);
  return CreateInteractiveHost(options);
}

int ListAudioDevices() {
  std::vector<std::string> names;
  std::string why;
  if (!AudioDeviceNames(names, why)) {
    files::Print(stderr, "quordemo: no sound device (%s)\n", why.c_str());
    return 1;
  }
  // A device's name is the system's: on Windows a console shows it as characters.
  for (const std::string& name : names) files::Print(stdout, "%s\n", name.c_str());
  return 0;
}

}  // namespace host
