// Power-on of the emulated PC: host options, the host, the clock, the console.
#pragma once

namespace pc {

// Parses the options and brings up the host. Answers false with the exit
// code set when the program must not run (help, bad option, no display).
bool StartUp(int argc, char** argv, int& exitCode);
// The machine as it is at power-on: text mode 3 with its default colours
// and a blank page.
void PowerOnDisplay();
// The end of main: writes the requested dumps, restores the host.
void PowerOff(int exitCode);

}  // namespace pc
