// The host a person uses: the terminal for text mode and the keys typed
// there, the window for mode 13h, the audio device for the card.
#pragma once

#include <memory>

#include "host/options.h"
#include "platform/host.h"

namespace host {

// Answers null after one line on stderr when no window can be opened.
std::unique_ptr<pc::Host> CreateInteractiveHost(const HostOptions& options);

}  // namespace host
