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

// What the tests and the benchmarks read of the player; the show never asks.
bool PlayerActive();
bool PlayerPlaying();
// The song position of the frame mixed last.
int16_t PlayerPosition();
// libxmp's player volume (0..200, 100 normal) in effect; -1 when not playing.
int PlayerMixVolume();
