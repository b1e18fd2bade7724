/*
 * Reads the command line into a HostOptions and builds the help text, both from one table of
 * options. ParseOptions finds an argument's row, takes its value and calls the row's apply
 * function, which checks and stores it; the answer is an empty string, or the complaint that Fail
 * prints. Rules between options are checked after the last argument, so for them the order on the
 * line does not matter. What the HostOptions held before stays unless an option writes over it.
 * UsageText lays out the same rows in two columns, followed by the keys and the exit codes.
 */
#include "host/options.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/keyscript.h"
#include "host/record/video_format.h"
#include "host/settings_file.h"
#include "host/usage_tables.h"
#include "platform/files.h"

// Where the settings file is, as --help says it.
#ifdef _WIN32
#define QUOR_SETTINGS_FILE "%APPDATA%\\quordemo\\quordemo.conf"
#else
#define QUOR_SETTINGS_FILE \
  "$XDG_CONFIG_HOME/quordemo/quordemo.conf (else ~/.config/quordemo/quordemo.conf)"
#endif

namespace host {

const char* const kProgramSummary = "Quorlax Promo - Vantor `96, for VGA and a sound card.";

namespace {

// The pointer to member lets one setter serve several rows. An empty answer means the value was
// accepted, here and in the other setters.
std::string Text(HostOptions& o, std::string HostOptions::*field, const std::string& value) {
  o.*field = value;
  return {};
}

std::string Switch(HostOptions& o, bool HostOptions::*field, const std::string& value) {
  // Only "no" turns a switch off. On the command line a switch arrives with an empty value, which
  // turns it on.
  o.*field = value != "no";
  return {};
}

// The settings file's words for a switch.
std::string YesNo(bool on) {
  return on ? "yes" : "no";
}

// A directory for captures: any path on the command line; the settings file
// makes it absolute before it comes here.
std::string Directory(HostOptions& o, std::string HostOptions::*field, const std::string& value,
                      const char* name) {
  // ParseOptions refuses an empty DIR before this; the test holds for a value that reaches the
  // row's apply another way.
  if (value.empty()) return std::string("no directory for ") + name;
  o.*field = value;
  return {};
}

std::string Scale(HostOptions& o, const std::string& value) {
  if (value.size() != 1 || value[0] < '1' || value[0] > '8')
    return "bad value for --scale: " + value;
  o.scale = value[0] - '0';
  // Scale and size exclude each other: each setter zeroes the other's fields, so the one given
  // last stands.
  o.width = o.height = 0;
  return {};
}

// WxH, each a whole number: at least the frame's 320x200, at most 16384.
std::string Size(HostOptions& o, const std::string& value) {
  auto number = [](const std::string& digits, int& n) {
    if (digits.empty() || digits.size() > 5) return false;
    n = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return false;
      n = n * 10 + (c - '0');
    }
    return true;
  };
  size_t x = value.find('x');
  int w = 0, h = 0;
  // Only the first x separates: in 640x480x2 the height would be "480x2", which is no number. The
  // tests run left to right, so w and h are filled in before their ranges are checked.
  if (x == std::string::npos || !number(value.substr(0, x), w) || !number(value.substr(x + 1), h) ||
      w < 320 || h < 200 || w > 16384 || h > 16384) {
    return "bad value for --size: " + value;
  }
  o.width = w;
  o.height = h;
  o.scale = 0;
  return {};
}

std::string Scaler(HostOptions& o, const std::string& value) {
  if (!render::ParseScaler(value, o.scaler)) return "bad value for --scaler: " + value;
  return {};
}

std::string Seed(HostOptions& o, const std::string& value) {
  // Plain decimal digits only: no sign, no blanks, no hexadecimal.
  bool digits = !value.empty() && value.size() <= 10 &&
                value.find_first_not_of("0123456789") == std::string::npos;
  unsigned long long n = digits ? std::strtoull(value.c_str(), nullptr, 10) : 0;
  // Ten digits may still be too many for 32 bits: 4294967295 passes, 4294967296 is refused. The
  // wider type holds both.
  if (!digits || n > 0xFFFFFFFFull) return "bad value for --seed: " + value;
  o.seed = static_cast<uint32_t>(n);
  return {};
}

// --keys @FILE: a value that starts with "@" and whose first item is not a
// timed one (nor the key "@" itself) names a file; with a ":" in it only when
// that file is there ("@x:esc" is a timed item gone wrong).
bool NamesScriptFile(const std::string& keys) {
  // Only the first item decides: "@120:esc,a" is a script, "@keys.txt" a file. The existence test
  // takes everything after the "@", commas and colons too, as a path such as C:/keys.txt needs.
  std::string first = keys.substr(0, keys.find(','));
  if (first.size() < 2 || first[0] != '@' || keyscript::IsTimed(first)) return false;
  return first.find(':') == std::string::npos || files::Exists(keys.substr(1));
}

// The script of a file: its lines are items, or comma-separated runs of
// them; blank lines are none.
bool ReadScriptFile(const std::string& path, std::string& script, std::string& why) {
  constexpr size_t kMostBytes = 16 << 20;
  // Opening never waits (a FIFO without a writer reads as empty).
  int fd = files::OpenForReading(path, true);
  if (fd < 0) {
    // A file or a pipe; a directory or a device (/dev/zero) is no script.
    why = errno != 0 ? std::strerror(errno) : "not a file";
    return false;
  }
  std::string text;
  char buffer[65536];
  for (;;) {
    long n = files::Read(fd, buffer, sizeof buffer);
    // The size is tested before the append, so text stays within the limit; a file of exactly 16
    // MiB passes. A read of 0 bytes is the end of the file and the one way out of the loop that
    // succeeds.
    if (n <= 0 || text.size() + static_cast<size_t>(n) > kMostBytes) {
      why = n < 0 ? std::strerror(errno) : "longer than 16 MiB";
      files::Close(fd);
      if (n == 0) break;
      return false;
    }
    text.append(buffer, static_cast<size_t>(n));
  }
  script.clear();
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Lines are joined without a check: "a", a blank line and "+5:b" become "a,+5:b". A line "a,"
    // followed by "b" gives "a,,b", whose empty item keyscript::Parse refuses.
    if (!line.empty()) script += (script.empty() ? "" : ",") + line;
    at = end + 1;
  }
  return true;
}

std::string Fps(HostOptions& o, const std::string& value) {
  char* end = nullptr;
  long n = std::strtol(value.c_str(), &end, 10);
  // strtol would skip blanks and take a sign, so the first character must be a digit. A number too
  // big for a long comes back as the largest long and falls to the range test.
  if (value.empty() || *end != 0 || value[0] < '0' || value[0] > '9' || n < 10 || n > 120) {
    return "bad value for --fps: " + value + " (10..120)";
  }
  o.videoFps = static_cast<int>(n);
  return {};
}

std::string VideoScale(HostOptions& o, const std::string& value) {
  // A value that is not one character long becomes 0, and IsVideoScale decides on the number
  // alone.
  int n = value.size() == 1 ? value[0] - '0' : 0;
  if (!IsVideoScale(n)) return "bad value for --video-scale: " + value + " (2 or 4)";
  o.videoScale = n;
  return {};
}

std::string VideoFile(HostOptions& o, const std::string& value) {
  if (!VideoFormatFor(value)) {
    return "--record-video " + value + ": the name must end in .mp4, .mkv or .webm";
  }
  o.recordVideoFile = value;
  return {};
}

std::string Keys(HostOptions& o, const std::string& value) {
  std::string script = value, bad;
  // Cleared first: when --keys comes twice and the second is a plain script, the first one's file
  // name must not stay. The keys themselves are replaced by keyscript::Parse, which empties the
  // list.
  o.keysFile.clear();
  if (NamesScriptFile(value)) {
    std::string path = value.substr(1), why;
    if (!ReadScriptFile(path, script, why))
      return "cannot read the key script " + path + ": " + why;
    o.keysFile = path;
  }
  if (!keyscript::Parse(script, o.keys, bad)) return "bad key in --keys: " + bad;
  return {};
}

// A whole number 0..100, plain digits.
std::string Percent(int& field, const char* name, const std::string& value) {
  bool digits = !value.empty() && value.size() <= 3 &&
                value.find_first_not_of("0123456789") == std::string::npos;
  // -1 stands for text that is no number, so one range test refuses both kinds.
  int n = digits ? std::atoi(value.c_str()) : -1;
  if (n < 0 || n > 100) return std::string("bad value for ") + name + ": " + value + " (0..100)";
  field = n;
  return {};
}

// --help and --version act in the parser.
std::string Nothing(HostOptions&, const std::string&) {
  return {};
}

// The rows stand in the order --help prints them: name, argument word (null for a switch), help,
// the function that applies a value and, in some rows, one that turns the setting back into text.
// The argument word does more than show in the help: for FILE and DIR ParseOptions refuses an
// empty value and passes the rest through PathValue. --help and --version are listed for the help
// text; ParseOptions acts on them before it looks in the table.
const OptionRow kTable[] = {
    {"--fullscreen", nullptr, "start the window full screen (Alt+Enter or F11 toggles)",
     [](HostOptions& o, const std::string& v) { return Switch(o, &HostOptions::fullscreen, v); },
     [](const HostOptions& o) { return YesNo(o.fullscreen); }},
    {"--window", nullptr, "start in a window, not full screen (the default)",
     [](HostOptions& o, const std::string&) {
       // The same field as --fullscreen, so the later of the two stands.
       o.fullscreen = false;
       return std::string();
     }},
    {"--scale", "N",
     "window of 320x240 times N (1..8); default: the largest 4:3 up to 1280x960 that fits the "
     "desktop",
     Scale, [](const HostOptions& o) { return o.scale ? std::to_string(o.scale) : std::string(); }},
    {"--size", "WxH", "window of W x H pixels, at least 320x200", Size,
     [](const HostOptions& o) {
       return o.width ? std::to_string(o.width) + "x" + std::to_string(o.height) : std::string();
     }},
    {"--scaler", "NAME",
     "how the picture is scaled: sharp (the default: every pixel repeated a whole number of "
     "times, then one smooth step to 4:3, so that all pixels look the same size), integer (the "
     "largest whole multiple, with black bars) or nearest (each screen pixel takes the nearest "
     "picture pixel)",
     Scaler, [](const HostOptions& o) { return std::string(render::ScalerName(o.scaler)); }},
    {"--window-text", nullptr,
     "show the text mode in the window as well: the dialog, its keys and the end screen (so "
     "when standard input is not a terminal)",
     [](HostOptions& o, const std::string& v) { return Switch(o, &HostOptions::windowText, v); },
     [](const HostOptions& o) { return YesNo(o.windowText); }},
    {"--headless", nullptr, "no window, no terminal; a virtual retrace clock",
     [](HostOptions& o, const std::string& v) { return Switch(o, &HostOptions::headless, v); }},
    {"--realtime", nullptr, "with --headless: the real clock instead of the virtual one",
     [](HostOptions& o, const std::string& v) { return Switch(o, &HostOptions::realtime, v); }},
    {"--keys", "SCRIPT",
     "keys for the headless run: comma-separated KEY, @N:KEY (at retrace N) or +N:KEY (N "
     "retraces after the previous item); KEY is a character, comma, enter, esc, space, "
     "backspace, tab, ctrl-c, ctrl-break, up, down, left, right, home, end, pgup, pgdn, ins, del "
     "or f1..f12; --keys @FILE reads the script from a file",
     Keys},
    {"--seed", "N", "fixed seed for the star field", Seed},
    {"--trace", "FILE", "write the run's events",
     [](HostOptions& o, const std::string& v) { return Text(o, &HostOptions::traceFile, v); }},
    {"--frame-log", "FILE", "write one line per retrace with frame and colour checksums",
     [](HostOptions& o, const std::string& v) { return Text(o, &HostOptions::frameLogFile, v); }},
    {"--record-frames", "DIR", "write a PNG per retrace",
     [](HostOptions& o, const std::string& v) {
       return Text(o, &HostOptions::recordFramesDir, v);
     }},
    {"--record-audio", "FILE", "write the sound card's output as WAV",
     [](HostOptions& o, const std::string& v) {
       return Text(o, &HostOptions::recordAudioFile, v);
     }},
    {"--record-video", "FILE",
     "write a video with the sound through ffmpeg; the name says the format: .mp4 (H.264 and "
     "AAC), .mkv (lossless: H.264 RGB and FLAC) or .webm (VP9 and Opus)",
     VideoFile},
    {"--fps", "N",
     "with --record-video: N frames a second (10..120), picked from the 70.0863 retraces a "
     "second for players that cannot show those smoothly",
     Fps},
    {"--video-scale", "N",
     "each pixel of the show a block of N x N in --record-video's and Ctrl+F7's videos: 2 (the "
     "default, 640x400) or 4 (1280x800, slower to record); players show either at 4:3",
     VideoScale, [](const HostOptions& o) { return std::to_string(o.videoScale); }},
    {"--pictures-dir", "DIR",
     "where the window's screenshots go (made when missing); default: quordemo in "
     "$XDG_PICTURES_DIR (from the environment, else user-dirs.dirs), else ~/Pictures/quordemo",
     [](HostOptions& o, const std::string& v) {
       return Directory(o, &HostOptions::picturesDir, v, "--pictures-dir");
     },
     [](const HostOptions& o) { return o.picturesDir; }},
    {"--videos-dir", "DIR",
     "where the window's Ctrl+F6 and Ctrl+F7 captures go (made when missing); default: quordemo "
     "in $XDG_VIDEOS_DIR (from the environment, else user-dirs.dirs), else ~/Videos/quordemo",
     [](HostOptions& o, const std::string& v) {
       return Directory(o, &HostOptions::videosDir, v, "--videos-dir");
     },
     [](const HostOptions& o) { return o.videosDir; }},
    {"--dump-text", "FILE", "write the 4000 bytes of text memory at exit",
     [](HostOptions& o, const std::string& v) { return Text(o, &HostOptions::dumpTextFile, v); }},
    {"--no-sound-device", nullptr, "headless: run as a machine without a sound card",
     [](HostOptions& o, const std::string& v) {
       return Switch(o, &HostOptions::noSoundDevice, v);
     }},
    {"--audio-device", "NAME",
     "play the sound on this output device (one of --list-audio-devices) instead of the "
     "default one",
     [](HostOptions& o, const std::string& v) {
       // NAME is not among the argument words ParseOptions tests for an empty value, so the test
       // is here.
       if (v.empty()) return std::string("--audio-device needs a name");
       return Text(o, &HostOptions::audioDevice, v);
     },
     [](const HostOptions& o) { return o.audioDevice; }},
    {"--list-audio-devices", nullptr, "print the names of the sound output devices and end",
     [](HostOptions& o, const std::string& v) {
       return Switch(o, &HostOptions::listAudioDevices, v);
     }},
    {"--volume", "N",
     "the speakers' level, 0..100 (default 100), after the sound card; recordings keep the "
     "card's own level (Ctrl+Plus and Ctrl+Minus change it in the window)",
     [](HostOptions& o, const std::string& v) { return Percent(o.volume, "--volume", v); },
     [](const HostOptions& o) { return std::to_string(o.volume); }},
    {"--stereo-separation", "N",
     "how far apart the card's left and right channels sound on the speakers, 0 (mono) to 100 "
     "(the default: hard left and right, as the card plays them); recordings keep the card's",
     [](HostOptions& o, const std::string& v) {
       return Percent(o.stereoSeparation, "--stereo-separation", v);
     },
     [](const HostOptions& o) { return std::to_string(o.stereoSeparation); }},
    {"--print-config", nullptr,
     "print the settings in force (those of the settings file, " QUOR_SETTINGS_FILE
     ", with the command line's over them) in "
     "the file's syntax, and end",
     [](HostOptions& o, const std::string& v) { return Switch(o, &HostOptions::printConfig, v); }},
    {"--help", nullptr, "print this help and end", Nothing},
    {"--version", nullptr, "print the version and end", Nothing},
};

// Answers false so that ParseOptions can return it directly; 2 is the exit code of a refused
// command line.
bool Fail(const std::string& what, int& exitCode) {
  files::Print(stderr, "quordemo: %s (try --help)\n", what.c_str());
  exitCode = 2;
  return false;
}

const OptionRow* Find(const std::string& name) {
  for (const OptionRow& row : kTable) {
    if (name == row.name) return &row;
  }
  return nullptr;
}

}  // namespace

std::span<const OptionRow> OptionTable() {
  return kTable;
}

namespace {

// "  HEAD" and the words of `help` filled into the column beside it.
std::string UsageEntry(const std::string& head, const std::string& help) {
  constexpr size_t kIndent = 24, kWidth = 80;
  std::string out, line = "  " + head;
  size_t at = 0;
  bool first = true;
  while (at < help.size()) {
    // The head shares its line with the help only when at least two blanks remain between them, so
    // up to 22 characters with its indent. "  --seed N" has 10 and shares; "  --stereo-separation
    // N" has 23 and stands alone. Later passes come in here to end the line before.
    if (!first || line.size() + 1 >= kIndent) {
      out += line + "\n";
      line.clear();
    }
    line.resize(kIndent, ' ');
    size_t end = at;
    while (end < help.size()) {
      size_t next = help.find(' ', end + 1);
      if (next == std::string::npos) next = help.size();
      // Words go in while the help text on this line stays within 80 - 24 = 56 characters. The
      // first word goes in whatever its length: otherwise a longer one would leave end where it
      // was and the outer loop would not move on.
      if (kIndent + (next - at) > kWidth && end > at) break;
      end = next;
    }
    line += help.substr(at, end - at);
    at = end + (end < help.size() ? 1 : 0);
    first = false;
  }
  return out + line + "\n";
}

}  // namespace

std::string UsageText() {
  std::string out = std::string("Usage: quordemo [options]\n") + kProgramSummary +
                    "\nWith no options the show runs in this terminal and a window, as it always "
                    "has;\nstarted without a terminal it runs all in the window.\n\n";
  for (const OptionRow& row : kTable) {
    out += UsageEntry(std::string(row.name) + (row.argument ? std::string(" ") + row.argument : ""),
                      row.help);
  }
  out += "\nKeys:\n";
  for (const KeyRow& row : KeyTable()) out += UsageEntry(row.keys, row.what);
  out += "\nExit status:\n";
  for (const ExitRow& row : ExitTable()) out += UsageEntry(std::to_string(row.code), row.when);
  return out;
}

std::string PathValue(std::string value) {
#ifdef _WIN32
  // Code that cuts a path at '/' then works on it. On other systems a backslash may be part of a
  // file name and stays.
  for (char& c : value) {
    if (c == '\\') c = '/';
  }
#endif
  return value;
}

// True means the run goes on, with exitCode untouched; false means it ends with exitCode: 0 after
// --help, --version or --print-config, 2 after a refused line. Options are applied as they are
// met, so o may already be changed when a later one is refused.
bool ParseOptions(int argc, char** argv, HostOptions& o, int& exitCode) {
  // The options a run without --headless has no use for: refused, not ignored.
  constexpr const char* kHeadlessOnly[] = {"--realtime", "--keys", "--no-sound-device"};
  const char* headlessOnly = nullptr;
  for (int i = 1; i < argc; i++) {
    std::string arg = argv[i];
    // Acted on at once: what follows is not looked at, but a bad option before it has already
    // ended the parse.
    if (arg == "--help" || arg == "-h") {
      files::Print(stdout, "%s", UsageText().c_str());
      exitCode = 0;
      return false;
    }
    if (arg == "--version") {
      std::printf("quordemo %s\n", QUORDEMO_VERSION);
      exitCode = 0;
      return false;
    }
    std::string name = arg, value;
    bool inlineValue = false;
    // Only the first "=" splits: "--trace=a=b" gives the value "a=b". The rfind at position 0
    // tests that arg begins with "--".
    if (size_t eq = arg.find('='); eq != std::string::npos && arg.rfind("--", 0) == 0) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
      inlineValue = true;
    }
    const OptionRow* row = Find(name);
    // A switch takes no value on the command line: "--fullscreen=no" is refused, and --window is
    // the way back.
    if (!row || (!row->argument && inlineValue)) return Fail("unknown option " + arg, exitCode);
    if (row->argument && !inlineValue) {
      if (i + 1 >= argc) return Fail("option " + name + " needs a value", exitCode);
      // The next argument is taken whatever it looks like: after --trace, "--headless" would be a
      // file name.
      value = argv[++i];
    }
    // An empty name is no file: an unset shell variable would lose the
    // recording without a word.
    if (row->argument && value.empty() &&
        (std::strcmp(row->argument, "FILE") == 0 || std::strcmp(row->argument, "DIR") == 0)) {
      return Fail("bad value for " + name + ": empty", exitCode);
    }
    if (row->argument &&
        (std::strcmp(row->argument, "FILE") == 0 || std::strcmp(row->argument, "DIR") == 0)) {
      value = PathValue(value);
    }
    std::string wrong = row->apply(o, value);
    if (!wrong.empty()) return Fail(wrong, exitCode);
    // The first such option is kept for the message. The name is compared without its value, so
    // "--keys=a" counts too.
    for (const char* only : kHeadlessOnly) {
      if (!headlessOnly && name == only) headlessOnly = only;
    }
  }
  // Tested after the loop, since --headless may come later: "--realtime --headless" is accepted
  // like the other order.
  if (headlessOnly && !o.headless)
    return Fail(std::string(headlessOnly) + " goes with --headless", exitCode);
  if (o.videoFps && o.recordVideoFile.empty())
    return Fail("--fps goes with --record-video", exitCode);
  // Comes last, so that options after --print-config are in what it prints and the rules above
  // hold for it too.
  if (o.printConfig) {
    files::Print(stdout, "%s", SettingsText(o).c_str());
    exitCode = 0;
    return false;
  }
  return true;
}

}  // namespace host
