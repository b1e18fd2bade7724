// The sound device the module player opens: a rate and a format; the host
// pulls PCM on its audio thread, which plays the part of the card's interrupt.
#pragma once

#include "platform/host.h"

namespace sound {

// Answers false when there is no device (the card is "not found").
bool Open(const pc::SoundFormat& format, pc::SoundPull pull, void* user);
void Close();
// Held while the program changes what the interrupt reads.
void Lock();
void Unlock();

}  // namespace sound
