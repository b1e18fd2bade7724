/*
 * Passes sound calls to the current host, closing an open device before opening another; with none
 * open, closing and locking do nothing.
 */
#include "platform/sound.h"

namespace sound {
namespace {
bool Opened = false;
}

bool Open(const pc::SoundFormat& format, pc::SoundPull pull, void* user) {
  if (Opened) Close();
  Opened = pc::TheHost().OpenSound(format, pull, user);
  return Opened;
}

void Close() {
  if (Opened) pc::TheHost().CloseSound();
  Opened = false;
}

void Lock() {
  if (Opened) pc::TheHost().LockSound();
}
void Unlock() {
  if (Opened) pc::TheHost().UnlockSound();
}

}  // namespace sound
