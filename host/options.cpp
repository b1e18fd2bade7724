#include "host/options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/keyscript.h"

namespace host {
namespace {

constexpr const char* kUsage =
    "Usage: quordemo [options]\n"
    "Quorlax Promo - Vantor `96, for VGA and a sound card.\n"
    "With no options the show runs in this terminal and a window, as it always has.\n"
    "\n"
    "  --fullscreen          start the window full screen (Alt+Enter or F11 toggles)\n"
    "  --scale N             window of 320x240 times N (1..8); default: the largest 4:3\n"
    "                        up to 1280x960 that fits the desktop\n"
    "  --headless            no window, no terminal; a virtual retrace clock\n"
    "  --realtime            with --headless: the real clock instead of the virtual one\n"
    "  --keys SCRIPT         keys for the headless run: comma-separated KEY, @N:KEY\n"
    "                        (at retrace N) or +N:KEY (N retraces after the previous\n"
    "                        item); KEY is a character, comma, enter, esc, space,\n"
    "                        backspace, tab, ctrl-c, ctrl-break, up, down, left, right,\n"
    "                        home, end, pgup, pgdn, ins, del or f1..f12\n"
    "  --seed N              fixed seed for the star field\n"
    "  --trace FILE          write the run's events\n"
    "  --frame-log FILE      write one line per retrace with frame and colour checksums\n"
    "  --record-frames DIR   write a PNG per retrace\n"
    "  --record-audio FILE   write the sound card's output as WAV\n"
    "  --record-video FILE   write a video through ffmpeg (when installed)\n"
    "  --dump-text FILE      write the 4000 bytes of text memory at exit\n"
    "  --no-sound-device     headless: run as a machine without a sound card\n"
    "  --help, --version\n";

bool Fail(const std::string& what, int& exitCode) {
  std::fprintf(stderr, "quordemo: %s (try --help)\n", what.c_str());
  exitCode = 2;
  return false;
}

}  // namespace

bool ParseOptions(int argc, char** argv, HostOptions& o, int& exitCode) {
  struct Valued {
    const char* name;
    std::string* target;
  };
  std::string seed, scale;
  const Valued valued[] = {{"--keys", &o.keys},
                           {"--seed", &seed},
                           {"--scale", &scale},
                           {"--trace", &o.traceFile},
                           {"--frame-log", &o.frameLogFile},
                           {"--record-frames", &o.recordFramesDir},
                           {"--record-audio", &o.recordAudioFile},
                           {"--record-video", &o.recordVideoFile},
                           {"--dump-text", &o.dumpTextFile}};
  struct Flag {
    const char* name;
    bool* target;
  };
  const Flag flags[] = {{"--headless", &o.headless},
                        {"--realtime", &o.realtime},
                        {"--fullscreen", &o.fullscreen},
                        {"--no-sound-device", &o.noSoundDevice}};
  bool seedGiven = false;
  for (int i = 1; i < argc; i++) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      exitCode = 0;
      return false;
    }
    if (arg == "--version") {
      std::printf("quordemo %s\n", QUORDEMO_VERSION);
      exitCode = 0;
      return false;
    }
    bool known = false;
    for (const Flag& f : flags) {
      if (arg == f.name) {
        *f.target = true;
        known = true;
      }
    }
    if (known) continue;
    std::string name = arg, value;
    bool inlineValue = false;
    if (size_t eq = arg.find('='); eq != std::string::npos && arg.rfind("--", 0) == 0) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
      inlineValue = true;
    }
    for (const Valued& v : valued) {
      if (name != v.name) continue;
      known = true;
      if (!inlineValue) {
        if (i + 1 >= argc) return Fail("option " + name + " needs a value", exitCode);
        value = argv[++i];
      }
      *v.target = value;
      if (v.target == &seed) seedGiven = true;
      if (v.target == &scale) {
        if (value.size() != 1 || value[0] < '1' || value[0] > '8') {
          return Fail("bad value for --scale: " + value, exitCode);
        }
        o.scale = value[0] - '0';
      }
    }
    if (!known) return Fail("unknown option " + arg, exitCode);
  }
  if (seedGiven) {
    char* end = nullptr;
    unsigned long long n = std::strtoull(seed.c_str(), &end, 10);
    if (seed.empty() || *end != 0 || seed[0] == '-' || n > 0xFFFFFFFFull) {
      return Fail("bad value for --seed: " + seed, exitCode);
    }
    o.seed = static_cast<uint32_t>(n);
  }
  std::vector<keyscript::Item> items;
  std::string bad;
  if (!keyscript::Parse(o.keys, items, bad)) return Fail("bad key in --keys: " + bad, exitCode);
  if (o.realtime && !o.headless) return Fail("--realtime goes with --headless", exitCode);
  return true;
}

}  // namespace host
