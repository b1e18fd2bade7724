// Which backend runs in the Windows program: the headless host when asked
// for. The program's own streams are bytes, as on POSIX: the line ends it
// writes (a trace, a frame log on standard output) are its own.
#include "host/select.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "host/headless.h"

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
  std::fprintf(stderr, "quordemo: this Windows program runs only with --headless\n");
  return nullptr;
}

// Without the window there is no sound device to play to.
int ListAudioDevices() {
  std::fprintf(stderr, "quordemo: no sound device (this Windows program runs only headless)\n");
  return 1;
}

}  // namespace host
