// A fresh emulated PC on the headless host, for unit tests and benchmarks;
// the show's graphics machine; a call that ends the program.
#pragma once

#include <string>

#include "host/record/framelog.h"
#include "host/scripted_headless.h"
#include "platform/bios.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/pc.h"
#include "platform/retrace.h"
#include "platform/vga.h"
#include "video/screen.h"

// Every module of the machine at power-on, on a headless host whose keys are
// the key script `keys`.
inline void ResetPc(const std::string& keys = "", bool noSound = false) {
  framelog::Close();
  pc::ResetMachine(host::CreateScriptedHeadlessHost(keys, noSound));
}

// The machine in mode 13h with both frames cleared to colour 255, as the show
// has it when its effects run.
inline void StartShowMachine() {
  ResetPc();
  BuildRowOffsets();
  SetGraphicsMode();
  AllocVirtualScreen();
  ClearBuffer(VgaFrame, 255);
  ClearBuffer(VirtualScreen, 255);
}

// Runs a call that ends the program and answers its exit code (-1 if it returns).
template <typename F>
int ExitCodeOf(F&& f) {
  try {
    f();
  } catch (const dos::ProgramEnd& end) {
    return end.code;
  }
  return -1;
}
