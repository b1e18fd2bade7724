#include "platform/pc.h"

#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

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

std::string ProgramPath() {
  char path[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return {};
  return std::string(path, static_cast<size_t>(n));
}

void ReportMissingMusic(int exitCode) {
  if (!Options.reportMissingMusic || dos::MissingNames().empty() ||
      (exitCode != 0 && exitCode != 255)) {
    return;
  }
  std::string places = "the current directory";
  const std::vector<std::string>& dirs = dos::DataDirectories();
  for (size_t i = 0; i < dirs.size(); i++)
    places += (i + 1 < dirs.size() ? ", " : " or ") + dirs[i];
  std::fprintf(stderr, "quordemo: no music: %s is not in %s\n", dos::MissingNames()[0].c_str(),
               places.c_str());
}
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
  dos::SetDataDirectories(dos::DataDirectoriesOf(ProgramPath(), QUORDEMO_DATA_DIR));
  PowerOnDisplay();
  return true;
}

void PowerOnDisplay() {
  // The console starts at the top left of a blank text page.
  uint8_t dac[vga::kDacBytes];
  bios::DefaultPalette(bios::kTextMode, dac);
  vga::LoadDac(dac);
  vga::BlankText();
}

int PowerOff(int exitCode) {
  ReportMissingMusic(exitCode);
  bool whole = true;
  if (!Options.dumpTextFile.empty()) {
    FILE* f = std::fopen(Options.dumpTextFile.c_str(), "wb");
    bool written = f && std::fwrite(vga::TextMemory(), 1, vga::kTextBytes, f) == vga::kTextBytes;
    if (f && std::fclose(f) != 0) written = false;
    if (!written) {
      std::fprintf(stderr, "quordemo: %s: %s\n", Options.dumpTextFile.c_str(),
                   std::strerror(errno));
      whole = false;
    }
  }
  if (Current) Current->Shutdown();
  if (!trace::Close()) {
    std::fprintf(stderr, "quordemo: %s: %s\n", Options.traceFile.c_str(), std::strerror(errno));
    whole = false;
  }
  return !whole && exitCode == 0 ? 1 : exitCode;
}

}  // namespace pc
