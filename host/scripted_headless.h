// The headless host with scripted keys and nothing else asked of it: the
// machine the show's tests and benchmarks run on. Apart from headless.h so
// that what only needs a machine does not see the host's options.
#pragma once

#include <memory>
#include <string>

#include "platform/host.h"

namespace host {

// `keys` is a key script (host/keyscript.h); an invalid one throws
// std::invalid_argument naming the bad item. Without a sound device the card
// is "not found".
std::unique_ptr<pc::Host> CreateScriptedHeadlessHost(const std::string& keys,
                                                     bool noSoundDevice = false);

}  // namespace host
