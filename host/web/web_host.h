// The web page as the PC's machine: the canvas, the page's clock, its keys
// and Web Audio. With --headless it takes the keys of a --keys script and
// steps the virtual clock (the page's test hook), or with --realtime as well
// the page's clock (its benchmarks).
#pragma once

#include <memory>

#include "host/options.h"
#include "platform/host.h"

namespace host {

std::unique_ptr<pc::Host> CreateWebHost(const HostOptions& options);

}  // namespace host
