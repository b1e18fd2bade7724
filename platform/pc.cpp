#include "platform/pc.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/bios.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/host.h"
#include "platform/random.h"
#include "platform/trace.h"
#include "platform/vga.h"

namespace pc {
namespace {
std::unique_ptr<Host> Current;
MachineOptions Options;
}  // namespace

Host& TheHost() {
  return *Current;
}

void InstallHost(std::unique_ptr<Host> host) {
  Current = std::move(host);
}

bool StartUp(std::unique_ptr<Host> host, const MachineOptions& options) {
  Current = std::move(host);
  Options = options;
  if (!Options.traceFile.empty() && !trace::Open(Options.traceFile)) {
    std::fprintf(stderr, "quordemo: %s: %s\n", Options.traceFile.c_str(), std::strerror(errno));
    return false;
  }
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
}

}  // namespace pc
