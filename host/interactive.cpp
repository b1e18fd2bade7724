#include "host/interactive.h"

#include "host/headless.h"

namespace host {

// Until the terminal and the window are in place, the show runs on the real
// clock without a display.
std::unique_ptr<pc::Host> CreateInteractiveHost(const pc::HostOptions& options) {
  pc::HostOptions o = options;
  o.headless = true;
  o.realtime = true;
  return CreateHeadlessHost(o);
}

}  // namespace host
