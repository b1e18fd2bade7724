// Which backend runs: the headless host when asked for, otherwise the
// terminal with the window.
#include "host/headless.h"
#include "host/interactive.h"

namespace pc {

std::unique_ptr<Host> CreateHost(const HostOptions& options) {
  if (options.headless) return host::CreateHeadlessHost(options);
  return host::CreateInteractiveHost(options);
}

}  // namespace pc
