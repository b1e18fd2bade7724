// The backend the options ask for.
#pragma once

#include <memory>

#include "host/options.h"
#include "platform/host.h"

namespace host {

// Answers null after one line on stderr when it cannot be made (no display).
std::unique_ptr<pc::Host> CreateHost(const HostOptions& options);

// --list-audio-devices: the sound output devices' names on stdout, one a
// line. Answers the exit code.
int ListAudioDevices();

}  // namespace host
