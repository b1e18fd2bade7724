#include "music/player.h"

#include "platform/trace.h"

// Placeholder until the libxmp player lands: every call is traced, none plays.
void InitPlayer(uint16_t cardKind, uint16_t basePort, uint8_t irq, uint8_t dmaOrMidiIrq) {
  trace::Event("music InitPlayer " + std::to_string(cardKind) + " " + std::to_string(basePort) +
               " " + std::to_string(irq) + " " + std::to_string(dmaOrMidiIrq));
}
uint16_t LoadModule(const std::string& fileName) {
  trace::Event("music LoadModule " + fileName);
  return 0;
}
void SetMasterVolume(uint8_t volume) { trace::Event("music SetMasterVolume " + std::to_string(volume)); }
void StartPlaying(uint16_t repeat) { trace::Event("music StartPlaying " + std::to_string(repeat)); }
void StopPlaying() { trace::Event("music StopPlaying"); }
void ShutdownPlayer() { trace::Event("music ShutdownPlayer"); }
