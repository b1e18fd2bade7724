#include "platform/pc.h"

#include <cstdio>

#include "platform/bios.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/framelog.h"
#include "platform/host.h"
#include "platform/random.h"
#include "platform/trace.h"
#include "platform/vga.h"

namespace pc {
namespace {
std::unique_ptr<Host> Current;
HostOptions Options;
}  // namespace

Host& TheHost() {
  return *Current;
}

void InstallHost(std::unique_ptr<Host> host) {
  Current = std::move(host);
}

bool StartUp(int argc, char** argv, int& exitCode) {
  if (!ParseOptions(argc, argv, Options, exitCode)) return false;
  Current = CreateHost(Options);
  if (!Current) {
    exitCode = 1;
    return false;
  }
  if (!Options.traceFile.empty()) trace::Open(Options.traceFile);
  if (!Options.frameLogFile.empty()) framelog::Open(Options.frameLogFile);
  if (Options.seed) rnd::SetFixedSeed(*Options.seed);
  PowerOnDisplay();
  return true;
}

void PowerOnDisplay() {
  // The console starts at the top left of a blank text page.
  uint8_t dac[768];
  bios::DefaultPalette(bios::kTextMode, dac);
  vga::LoadDac(dac);
  uint8_t* text = vga::TextMemory();
  for (int i = 0; i < 16384; i++) {
    text[i * 2] = ' ';
    text[i * 2 + 1] = 0x07;
  }
}

void PowerOff(int exitCode) {
  (void)exitCode;
  if (!Options.dumpTextFile.empty()) {
    if (FILE* f = std::fopen(Options.dumpTextFile.c_str(), "wb")) {
      std::fwrite(vga::TextMemory(), 1, vga::kTextBytes, f);
      std::fclose(f);
    }
  }
  if (Current) Current->Shutdown();
  trace::Close();
  framelog::Close();
}

}  // namespace pc
