// The web page as the PC's machine: the canvas, the page's clock, its keys
// and Web Audio. With --headless it steps the virtual clock instead, with
// the keys of a --keys script (the page's test hook).
#pragma once

#include <memory>

#include "host/options.h"
#include "platform/host.h"

namespace host {

std::unique_ptr<pc::Host> CreateWebHost(const HostOptions& options);

}  // namespace host
