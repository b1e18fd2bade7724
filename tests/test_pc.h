// A fresh emulated PC on the headless host for unit tests.
#pragma once

#include <string>

#include "host/headless.h"
#include "host/keyscript.h"
#include "platform/bios.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/pc.h"
#include "platform/retrace.h"
#include "platform/vga.h"

inline void ResetPc(const std::string& keys = "", bool noSound = false) {
  host::HostOptions o;
  o.headless = true;
  std::string bad;
  keyscript::Parse(keys, o.keys, bad);
  o.noSoundDevice = noSound;
  pc::InstallHost(host::CreateHeadlessHost(o));
  dos::ResetForTest();
  bios::ResetForTest();
  vga::ResetForTest();
  retrace::ResetForTest();
  keyboard::ResetForTest();
  console::ResetForTest();
  pc::PowerOnDisplay();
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
