// Power-on of the emulated PC: the host it runs on, what is kept of the run,
// the console.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/host.h"

namespace pc {

// What the machine itself is asked to keep or fix for a run.
struct MachineOptions {
  std::string traceFile;         // the event trace
  std::string dumpTextFile;      // text memory at exit
  std::optional<uint32_t> seed;  // fixed seed of the random generator
};

// Brings the machine up on `host`: the trace, the seed, the power-on display.
// Answers false after one line on stderr when an asked-for output cannot be
// opened.
bool StartUp(std::unique_ptr<Host> host, const MachineOptions& options);
// Where the files of these names would be read from, the program's own file
// first (before StartUp, for the checks of the outputs).
std::vector<std::string> InputPaths(const std::vector<std::string>& names);
// The machine as it is at power-on: text mode 3 with its default colours
// and a blank page.
void PowerOnDisplay();
// Tests and benchmarks: the whole machine as at power-on, on `host`. The
// sound device is closed on the host that opened it and the trace and the
// text dump are closed; the memory pool and the files, the BIOS, the video
// memory and the DAC, the retrace clock, the keyboard, the console and the
// random generator start afresh; then the power-on display.
void ResetMachine(std::unique_ptr<Host> host);
// The music file of this name was there but is no module the player can
// play: the run names it at the end, as it does a missing one.
void NoteUnplayableMusic(const std::string& name);
// The host's display went away (pc::Input's kDisplayLost): the run's exit
// code is 1. Safe from a signal handler.
void NoteDisplayLost();
// The end of main: writes the requested dumps, restores the host. Answers
// the exit code: 2 instead of 0 when an asked-for output is incomplete, 1
// when the display went away.
int PowerOff(int exitCode);
// An output has failed so far (pc::OutputFailed): at start-up, before the
// show, a reason not to begin it.
bool OutputsFailed();

}  // namespace pc
