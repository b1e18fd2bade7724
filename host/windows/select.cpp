// Which backend runs in the Windows program: the headless host when asked
// for, else the person's host as on Linux: the console for text mode when
// started from one, everything in the window when started from Explorer. The program's own streams
// are bytes, as on POSIX: the line ends it writes (a trace, a frame log on standard output) are its
// own.
#include "host/select.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/headless.h"
#include "host/interactive/interactive.h"
#include "host/sound/sdl_audio.h"
#include "platform/files.h"

namespace host {
namespace {

const bool BinaryStreams = [] {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  return true;
}();

}  // namespace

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
  for (const std::string& name : names) files::Print(stdout, "%s\n", name.c_str());
  return 0;
}

}  // namespace host
