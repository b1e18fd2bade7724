// The headless host: no window, no tty. A virtual clock that advances one
// retrace period per retrace wait and jumps to the next scheduled key when the
// program blocks for one; scripted keys; recorders for frames and sound.
#pragma once

#include <memory>

#include "host/options.h"
#include "platform/host.h"

namespace host {

std::unique_ptr<pc::Host> CreateHeadlessHost(const HostOptions& options);

}  // namespace host
