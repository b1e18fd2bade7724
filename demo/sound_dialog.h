// The text-mode conversation that finds out about the sound card.
#pragma once

#include <cstdint>

struct SoundSettingsRecord {
  bool hasSoundCard;
  uint16_t cardKind;
  uint16_t basePort;
  uint8_t irq;
  uint8_t dmaOrMidiIrq;
};

extern SoundSettingsRecord SoundSettings;

void RunSoundDialog();
uint16_t ReadBaseAddress();
