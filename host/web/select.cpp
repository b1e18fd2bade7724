// In the page there is one backend: the web host. --headless runs it on the
// virtual clock (the page's test hook) with scripted keys.
#include "host/select.h"

#include "host/web/web_host.h"

namespace host {

std::unique_ptr<pc::Host> CreateHost(const HostOptions& options) {
  return CreateWebHost(options);
}

// The page plays through the browser's one output; there is none to choose.
int ListAudioDevices() {
  return 0;
}

}  // namespace host
