// The text-mode conversation that finds out about the sound card: a fixed
// script of texts and key waits whose answers fill SoundSettings.
#pragma once

#include <cstdint>

struct SoundSettingsRecord {
  bool hasSoundCard;
  uint16_t cardKind;  // a CardKind of the module player
  uint16_t basePort;
  uint8_t irq;
  uint8_t dmaOrMidiIrq;  // DMA channel (SoundBlasterPro) or MIDI IRQ (GravisUltraSound)
};

extern SoundSettingsRecord SoundSettings;

void RunSoundDialog();
// The base address typed for the second question; stops the program with
// run-time error 106 when it is not a number.
uint16_t ReadBaseAddress();
