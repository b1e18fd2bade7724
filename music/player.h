// The module player service: six operations, played in the background from
// the sound card's interrupt (the host's audio thread).
#pragma once

#include <cstdint>
#include <string>

// The card kinds the dialog can report.
enum CardKind : uint16_t {
  AutoDetect = 0,
  SoundBlaster = 1,
  SoundBlasterPro = 2,
  GravisUltraSound = 3
};

void InitPlayer(uint16_t cardKind, uint16_t basePort, uint8_t irq, uint8_t dmaOrMidiIrq);
uint16_t LoadModule(const std::string& fileName);
void SetMasterVolume(uint8_t volume);
void StartPlaying(uint16_t repeat);
void StopPlaying();
void ShutdownPlayer();
