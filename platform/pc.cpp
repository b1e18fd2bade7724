/*
 * Keeps the one host the machine runs on and carries a run from start to exit code. StartUp
 * installs the host, opens the requested outputs and brings up the display. During the run, music
 * trouble, failed outputs and a lost display are recorded here. PowerOff writes the text dump,
 * shuts the host down, prints the music notice and turns what was recorded into the exit code.
 * TheHost dereferences the current host unchecked, so one must be installed first.
 */
#include "platform/pc.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/bios.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/files.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/random.h"
#include "platform/retrace.h"
#include "platform/sound.h"
#include "platform/trace.h"
#include "platform/vga.h"

namespace pc {
namespace {
std::unique_ptr<Host> Current;
MachineOptions Options;
FILE* DumpText = nullptr;               // made at start-up, written at the end
volatile sig_atomic_t DisplayGone = 0;  // the host's display went away
// Guards Failed; hold it for each read or write of the list.
std::mutex FailedLock;
std::vector<std::string> Failed;  // outputs already reported

std::string ProgramPath() {
  return files::ProgramPath();
}

std::string UnplayableMusic;  // the music file refused, if any

// Nothing on the screen says that the run went without music: a data file
// found nowhere, or one refused, is named on stderr at the end, after the
// host has given the terminal back.
void ReportMissingMusic(int exitCode) {
  if (exitCode != 0 && exitCode != 255) return;
  if (!UnplayableMusic.empty()) {
    files::Print(stderr, "quordemo: no music: %s is no module the player can play\n",
                 UnplayableMusic.c_str());
    return;
  }
  if (dos::MissingNames().empty()) return;
  std::string places = "the current directory";
  const std::vector<std::string>& dirs = dos::DataDirectories();
  // Commas come before all but the last directory: with A and B the text reads "the current
  // directory, A or B".
  for (size_t i = 0; i < dirs.size(); i++)
    places += (i + 1 < dirs.size() ? ", " : " or ") + dirs[i];
  files::Print(stderr, "quordemo: no music: %s is not in %s\n", dos::MissingNames()[0].c_str(),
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
  UnplayableMusic.clear();
  if (!Options.traceFile.empty() && !trace::Open(Options.traceFile)) {
    CannotWrite(Options.traceFile, std::strerror(errno));
    return false;
  }
  if (!Options.dumpTextFile.empty() && !(DumpText = CreateOutputFile(Options.dumpTextFile))) {
    CannotWrite(Options.dumpTextFile, std::strerror(errno));
    return false;
  }
  if (Options.seed) rnd::SetFixedSeed(*Options.seed);
  dos::SetDataDirectories(dos::DataDirectoriesOf(ProgramPath(), QUORDEMO_DATA_DIR));
  PowerOnDisplay();
  return true;
}

std::vector<std::string> InputPaths(const std::vector<std::string>& names) {
  // Runs before StartUp, so it has to set the data directories itself.
  dos::SetDataDirectories(dos::DataDirectoriesOf(ProgramPath(), QUORDEMO_DATA_DIR));
  std::vector<std::string> paths = {ProgramPath()};
  for (const std::string& name : names) paths.push_back(dos::ResolveName(name));
  return paths;
}

void PowerOnDisplay() {
  // The console starts at the top left of a blank text page.
  uint8_t dac[vga::kDacBytes];
  bios::DefaultPalette(bios::kTextMode, dac);
  vga::LoadDac(dac);
  vga::BlankText();
}

void ResetMachine(std::unique_ptr<Host> host) {
  // Must come before Current is replaced, because sound::Close reaches its device through TheHost.
  if (Current) sound::Close();
  trace::Close();
  if (DumpText) std::fclose(DumpText);
  DumpText = nullptr;
  Options = {};
  UnplayableMusic.clear();
  DisplayGone = 0;
  {
    std::lock_guard<std::mutex> hold(FailedLock);
    Failed.clear();
  }
  Current = std::move(host);
  dos::ResetForTest();
  bios::ResetForTest();
  vga::ResetForTest();
  retrace::ResetForTest();
  keyboard::ResetForTest();
  console::ResetForTest();
  rnd::ResetForTest();
  // Comes last because vga::ResetForTest has just zeroed the text page and the colour registers.
  PowerOnDisplay();
}

void NoteUnplayableMusic(const std::string& name) {
  UnplayableMusic = name;
}

int PowerOff(int exitCode) {
  if (DumpText) {
    // The flush pushes buffered bytes out here, where a failure is still noticed; the result of
    // fclose below is not looked at.
    if (std::fwrite(vga::TextMemory(), 1, vga::kTextBytes, DumpText) != vga::kTextBytes ||
        std::fflush(DumpText) != 0) {
      OutputFailed(Options.dumpTextFile.c_str(), std::strerror(errno));
    }
    std::fclose(DumpText);
    DumpText = nullptr;
  }
  if (Current) {
    Current->ProgramEnds(exitCode);
    Current->Shutdown();
  }
  ReportMissingMusic(exitCode);
  // Closed before the exit code is worked out, since a failing last flush adds to Failed and can
  // still turn 0 into 2.
  trace::Close();
  // A lost display gives 1 whatever exitCode was. Otherwise only 0 becomes 2 for a failed output;
  // 255, say, is returned unchanged.
  if (DisplayGone) return 1;
  std::lock_guard<std::mutex> hold(FailedLock);
  return exitCode == 0 && !Failed.empty() ? 2 : exitCode;
}

void NoteDisplayLost() {
  DisplayGone = 1;
}

bool OutputsFailed() {
  std::lock_guard<std::mutex> hold(FailedLock);
  return !Failed.empty();
}

// Reports each path once: a repeat finds its name in Failed and returns before printing.
// CannotWrite is called with the lock held, so it must not take FailedLock itself.
void OutputFailed(const char* path, const char* reason) {
  std::lock_guard<std::mutex> hold(FailedLock);
  for (const std::string& p : Failed) {
    if (p == path) return;
  }
  Failed.emplace_back(path);
  CannotWrite(path, reason);
}

// Only prints. StartUp calls it directly, so a file that could not be opened there is not entered
// in Failed.
void CannotWrite(const std::string& path, const std::string& reason) {
  files::Print(stderr, "quordemo: cannot write %s: %s\n", path.c_str(), reason.c_str());
}

// Null when the file cannot be opened; otherwise the caller owns the stream and must close it.
FILE* CreateOutputFile(const std::string& path) {
  int fd = files::OpenForWriting(path, files::Create::kOrCut);
  if (fd < 0) return nullptr;
  return files::Stream(fd);
}

}  // namespace pc
