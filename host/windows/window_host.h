// The person's host of the Windows program: everything in the SDL window.
#pragma once

#include <memory>

#include "host/options.h"
#include "platform/host.h"

namespace host {

// Null after one line on stderr when no window can be opened.
std::unique_ptr<pc::Host> CreateWindowHost(const HostOptions& options);

}  // namespace host
