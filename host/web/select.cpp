// In the page there is one backend: the web host. --headless runs it on the
// virtual clock (the page's test hook) with scripted keys.
#include "host/web/web_host.h"

namespace pc {

std::unique_ptr<Host> CreateHost(const HostOptions& options) {
  return host::CreateWebHost(options);
}

}  // namespace pc
