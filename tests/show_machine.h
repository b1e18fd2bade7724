// The emulated PC in mode 13h with both frames cleared to colour 255, as the
// show has it when its effects run; and the player calls of a trace.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "test_pc.h"
#include "video/screen.h"

inline void StartShowMachine() {
  ResetPc();
  BuildRowOffsets();
  SetGraphicsMode();
  AllocVirtualScreen();
  ClearBuffer(VgaFrame, 255);
  ClearBuffer(VirtualScreen, 255);
}

struct MusicCall {
  uint32_t retrace;
  std::string call;  // "SetMasterVolume 63"
};

// The "music ..." events of a trace file, in order.
inline std::vector<MusicCall> MusicCallsIn(const std::string& traceFile) {
  std::vector<MusicCall> out;
  std::ifstream in(traceFile);
  for (std::string line; std::getline(in, line);) {
    size_t space = line.find(' ');
    std::string event = line.substr(space + 1);
    if (event.rfind("music ", 0) == 0) {
      out.push_back({static_cast<uint32_t>(std::stoul(line.substr(0, space))), event.substr(6)});
    }
  }
  return out;
}
