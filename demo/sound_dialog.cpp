#include "demo/sound_dialog.h"

#include "platform/keyboard.h"

SoundSettingsRecord SoundSettings = {};

// Placeholder until the conversation lands: answers N.
void RunSoundDialog() { SoundSettings = {}; }
uint16_t ReadBaseAddress() { return 0; }
