// Options of the host. They never change the show, only where it is shown,
// how its keys arrive and what is recorded of it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/keyscript.h"
#include "host/record/video_format.h"
#include "host/render/scaler.h"

namespace host {

struct HostOptions {
  bool headless = false;
  bool realtime = false;       // with headless: the real clock
  bool noSoundDevice = false;  // headless: no recorder device either
  bool fullscreen = false;
  bool windowText = false;    // text mode in the window too (so when input is no terminal)
  int scale = 0;              // window size 320x240 times this; 0: fit the desktop
  int width = 0, height = 0;  // --size: the window's size (0: by scale or the desktop)
  render::Scaler scaler = render::Scaler::kSharp;
  std::vector<keyscript::Item> keys;  // the key script (headless), parsed
  std::string keysFile;               // --keys @FILE: an input, never an output
  std::optional<uint32_t> seed;       // fixed seed of the random generator
  std::string traceFile;
  std::string frameLogFile;
  std::string recordFramesDir;
  std::string recordAudioFile;
  std::string recordVideoFile;
  int videoFps = 0;                     // 0: a frame per retrace
  int videoScale = kDefaultVideoScale;  // a frame pixel is this many video pixels square
  std::string dumpTextFile;
  // What the speakers play: the device, its level after the card and how far
  // apart the card's two channels sound (0 mono, 100 as the card has them).
  // Recordings keep the card's output as it is.
  std::string audioDevice;  // SDL's name of an output device; empty: the default
  bool listAudioDevices = false;
  int volume = 100;
  int stereoSeparation = 100;
  std::string picturesDir;  // screenshots go here (empty: the XDG pictures directory's quordemo)
  std::string videosDir;    // Ctrl+F6/F7 captures go here (empty: the XDG videos directory's)
  // The settings file read (empty: none), and whether the window keeps its
  // last size and full screen there.
  std::string settingsFile;
  bool remember = false;
  bool printConfig = false;  // print the settings in force and end
};

// One row per option: the parser, --help, the manual page and the shell
// completion are all made from this table.
struct OptionRow {
  const char* name;      // "--scale"
  const char* argument;  // the value's name ("N", "FILE", "DIR", ...); null for a switch
  const char* help;      // what it does, in sentences, unwrapped
  // Takes the value (empty for a switch) into `options`; answers what is
  // wrong with it, or an empty text.
  // A switch is given "" on the command line; in the settings file it is
  // "yes" or "no", which reaches it as "" or "no".
  std::string (*apply)(HostOptions& options, const std::string& value);
  // The settings file takes the options that have this: their value in force
  // as the file writes it ("" when none is set). Null: only on the command
  // line.
  std::string (*setting)(const HostOptions& options) = nullptr;
};
std::span<const OptionRow> OptionTable();
// The program in one line, as --help and the manual page name it.
extern const char* const kProgramSummary;
// The --help text: the table wrapped for 80 columns.
std::string UsageText();

// Parses argv. On --help/--version prints and sets exitCode 0; on a bad option
// prints one line naming it to stderr and sets exitCode 2. Answers true when
// the program should run.
bool ParseOptions(int argc, char** argv, HostOptions& options, int& exitCode);

// A FILE or DIR value as the program writes paths, with '/' between names:
// on Windows, where a backslash is one too and no name holds it, each
// backslash is a '/'.
std::string PathValue(std::string value);

}  // namespace host
