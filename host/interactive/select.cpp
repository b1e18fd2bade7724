// Which backend runs: the headless host when asked for, otherwise the
// terminal with the window.
#include "host/select.h"

#include "host/headless.h"
#include "host/interactive/interactive.h"

namespace host {

std::unique_ptr<pc::Host> CreateHost(const HostOptions& options) {
  if (options.headless) return CreateHeadlessHost(options);
  return CreateInteractiveHost(options);
}

}  // namespace host
