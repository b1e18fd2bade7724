// Bad inputs, one row each: a headless run in a directory prepared for it,
// checked for its exit code, its one line on stderr, and that nothing but
// what it was asked to write changed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace fs = std::filesystem;

namespace {

// Whole shows: no card (so no module is read), and a card found by itself
// (the module is loaded).
const char* kNoCard = "n,x,@2600:space,@4000:esc";
const char* kCard = "y,n,x,@2600:space,@4000:esc";

// "bin/" holds the program (its own directory is searched for data too),
// "run/" is the current directory.
struct Place {
  ScratchDir dir;
  std::string bin() const { return dir / "bin"; }
  std::string run() const { return dir / "run"; }
  std::string In(const std::string& name) const { return run() + "/" + name; }
};

std::string DataFile(const std::string& name) {
  return ReadFileText(std::string(QUOR_SOURCE_DIR) + "/data/" + name);
}

void Put(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The program, and the module in the current directory (without it a
// headless run says that it went without music).
void PutProgram(const Place& p, const std::string& from) {
  fs::copy_file(from, p.bin() + "/quordemo");
  chmod((p.bin() + "/quordemo").c_str(), 0755);
  Put(p.In("Quordemo.mod"), DataFile("Quordemo.mod"));
}

// The packed program with its container's directory changed: offsets[i] =
// value.
void DamagedContainer(const Place& p, int index, uint32_t value) {
  std::string program = ReadFileText(PackedProgram());
  size_t directory = program.size() - 54 - 204;
  for (int b = 0; b < 4; b++) {
    program[directory + 4 * index + b] = static_cast<char>(value >> (8 * b));
  }
  PutProgram(p, PackedProgram());
  Put(p.bin() + "/quordemo", program);
}

// The bare program with the three loose files beside it in run/.
void LooseFiles(const Place& p) {
  PutProgram(p, QUOR_BARE_PROGRAM);
  for (const char* name : {"QUORDEMO.FNT", "QUORDEMO.PCX", "QUORDEMO.TXT"}) {
    Put(p.In(name), DataFile(name));
  }
}

std::string Garbage(size_t n) {
  std::string s(n, '\0');
  uint32_t x = 12345;
  for (char& c : s) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 23);
  }
  return s;
}

// What a directory holds: every path with its type, mode and bytes.
std::map<std::string, std::string> Contents(const std::string& root) {
  std::map<std::string, std::string> all;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    struct stat st;
    lstat(e.path().c_str(), &st);
    std::string what = std::to_string(st.st_mode) + ":";
    // Large files (the program) by size and time of change, the rest by content.
    if (S_ISREG(st.st_mode) && st.st_size > (1 << 20)) {
      what += std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
              std::to_string(st.st_mtim.tv_nsec);
    } else if (S_ISREG(st.st_mode)) {
      what += ReadFileText(e.path().string());
    }
    all[e.path().lexically_relative(root).string()] = what;
  }
  return all;
}

const char* kRunError = "Runtime error %d at [0-9A-F]{4}:[0-9A-F]{4}\\.";

std::string RunErrorLine(int code) {
  char text[80];
  std::snprintf(text, sizeof text, kRunError, code);
  return text;
}

struct Row {
  const char* name;
  std::function<void(const Place&)> prepare;  // the packed program alone when null
  std::vector<std::string> args;              // "@/" stands for the run directory
  int code;
  std::string line;                     // the one line on stderr (a regex); empty: none
  std::vector<std::string> wrote = {};  // what the run may make in run/
  // What must hold of what it made, when not null.
  std::function<void(const Place&)> made = nullptr;
};

TEST(BadInputs, EachIsToldAndTouchesNothingElse) {
  auto module = [](const std::function<void(const Place&)>& make) {
    return [make](const Place& p) {
      PutProgram(p, PackedProgram());
      fs::remove(p.In("Quordemo.mod"));
      make(p);
    };
  };
  auto loose = [](const char* name, const std::function<void(const std::string&)>& spoil) {
    return [name, spoil](const Place& p) {
      LooseFiles(p);
      fs::remove(p.In(name));
      spoil(p.In(name));
    };
  };
  auto fifo = [](const std::string& path) { mkfifo(path.c_str(), 0600); };
  auto dir = [](const std::string& path) { fs::create_directory(path); };
  auto nothing = [](const std::string&) {};
  auto truncated = [](const char* name) {
    return [name](const std::string& path) { Put(path, DataFile(name).substr(0, 1000)); };
  };
  auto garbage = [](size_t n) { return [n](const std::string& path) { Put(path, Garbage(n)); }; };
  // A settings file in run/config (XDG_CONFIG_HOME), made by `make`.
  auto settings = [](const std::function<void(const std::string&)>& make) {
    return [make](const Place& p) {
      PutProgram(p, PackedProgram());
      fs::create_directories(p.In("config/quordemo"));
      setenv("XDG_CONFIG_HOME", p.In("config").c_str(), 1);
      make(p.In("config/quordemo/quordemo.conf"));
    };
  };
  const std::string conf = "quordemo: @/config/quordemo/quordemo.conf";
  std::string cannotWrite = "quordemo: cannot write ";
  const std::string fullWhy = ": No space left on device";
  const std::string inputWhy = ": it is one of the program's inputs";
  // A module that is there but refused is told as a missing one is.
  const std::string unplayable =
      "quordemo: no music: Quordemo.mod is no module the player can play";

  // The script of a whole show with a card, as a file.
  auto keyFile = [](const std::string& bytes) {
    return [bytes](const Place& p) {
      PutProgram(p, PackedProgram());
      Put(p.In("keys.txt"), bytes);
    };
  };
  // A link in run/ to a file or directory that is not there yet.
  auto dangling = [](const std::string& link, const std::string& target) {
    return [link, target](const Place& p) {
      PutProgram(p, PackedProgram());
      fs::create_directory(p.In("to"));
      fs::create_symlink(target, p.In(link));
    };
  };
  auto nonEmpty = [](const std::string& name) {
    return [name](const Place& p) {
      std::error_code none;
      EXPECT_TRUE(fs::is_regular_file(p.In(name), none)) << name;
      if (fs::is_regular_file(p.In(name), none)) {
        EXPECT_GT(fs::file_size(p.In(name)), 0u);
      }
    };
  };
  const std::string shortShow = "y,n,x,@100:ctrl-break";
  std::vector<Row> rows = {
      // ---- Loose resources. Unreadable: a FIFO stands for a file the
      // program may not read (the tests run as root, which reads anything).
      {"font missing", loose("QUORDEMO.FNT", nothing), {"--keys", kNoCard}, 2, RunErrorLine(2)},
      {"font unreadable", loose("QUORDEMO.FNT", fifo), {"--keys", kNoCard}, 5, RunErrorLine(5)},
      {"font a directory", loose("QUORDEMO.FNT", dir), {"--keys", kNoCard}, 5, RunErrorLine(5)},
      {"font truncated",
       loose("QUORDEMO.FNT", truncated("QUORDEMO.FNT")),
       {"--keys", kNoCard},
       0,
       ""},
      {"font garbage", loose("QUORDEMO.FNT", garbage(24800)), {"--keys", kNoCard}, 0, ""},
      {"picture missing", loose("QUORDEMO.PCX", nothing), {"--keys", kNoCard}, 2, RunErrorLine(2)},
      {"picture unreadable", loose("QUORDEMO.PCX", fifo), {"--keys", kNoCard}, 5, RunErrorLine(5)},
      {"picture a directory", loose("QUORDEMO.PCX", dir), {"--keys", kNoCard}, 5, RunErrorLine(5)},
      {"picture truncated",
       loose("QUORDEMO.PCX", truncated("QUORDEMO.PCX")),
       {"--keys", kNoCard},
       0,
       ""},
      {"picture garbage", loose("QUORDEMO.PCX", garbage(30000)), {"--keys", kNoCard}, 0, ""},
      {"picture shorter than its palette",
       loose("QUORDEMO.PCX", garbage(100)),
       {"--keys", kNoCard},
       100,
       RunErrorLine(100)},
      {"text missing", loose("QUORDEMO.TXT", nothing), {"--keys", kNoCard}, 2, RunErrorLine(2)},
      {"text unreadable", loose("QUORDEMO.TXT", fifo), {"--keys", kNoCard}, 5, RunErrorLine(5)},
      {"text a directory", loose("QUORDEMO.TXT", dir), {"--keys", kNoCard}, 5, RunErrorLine(5)},
      {"text truncated",
       loose("QUORDEMO.TXT", truncated("QUORDEMO.TXT")),
       {"--keys", kNoCard},
       0,
       ""},
      {"text garbage", loose("QUORDEMO.TXT", garbage(1834)), {"--keys", kNoCard}, 0, ""},
      // ---- Damaged containers: an entry beyond the end of the program
      // file, an entry that ends before it starts.
      {"container entry beyond the file",
       [](const Place& p) { DamagedContainer(p, 1, 0x7FFFFFFF); },
       {"--keys", kNoCard},
       100,
       RunErrorLine(100)},
      {"container entry backwards",
       [](const Place& p) { DamagedContainer(p, 3, 100); },
       {"--keys", kNoCard},
       100,
       RunErrorLine(100)},
      // ---- The module: each is no music, the show goes on. One that is
      // read and refused is told; one the DOS open turns away (no regular
      // file) is no file of music at all.
      {"module missing",
       module([](const Place&) {}),
       {"--keys", kCard},
       0,
       "quordemo: no music: Quordemo.mod is not in the current directory, .*"},
      {"module empty",
       module([](const Place& p) { Put(p.In("Quordemo.mod"), ""); }),
       {"--keys", kCard},
       0,
       unplayable},
      {"module garbage",
       module([](const Place& p) { Put(p.In("Quordemo.mod"), Garbage(5000)); }),
       {"--keys", kCard},
       0,
       unplayable},
      {"module of another format",
       module(
           [](const Place& p) { Put(p.In("Quordemo.mod"), "Extended Module: " + Garbage(3000)); }),
       {"--keys", kCard},
       0,
       unplayable},
      {"module a FIFO",
       module([&](const Place& p) { fifo(p.In("Quordemo.mod")); }),
       {"--keys", kCard},
       0,
       ""},
      {"module a directory",
       module([&](const Place& p) { dir(p.In("Quordemo.mod")); }),
       {"--keys", kCard},
       0,
       ""},
      {"module larger than the player takes",
       module([](const Place& p) {
         Put(p.In("Quordemo.mod"), DataFile("Quordemo.mod"));
         fs::resize_file(p.In("Quordemo.mod"), 9u << 20);
       }),
       {"--keys", kCard},
       0,
       unplayable},
      {"module is /dev/zero",
       module([](const Place& p) { fs::create_symlink("/dev/zero", p.In("Quordemo.mod")); }),
       {"--keys", kCard},
       0,
       ""},
      // ---- Outputs.
      {"output on a full disk",
       nullptr,
       {"--keys", kNoCard, "--trace", "/dev/full"},
       2,
       cannotWrite + "/dev/full" + fullWhy},
      {"frame log on a full disk",
       nullptr,
       {"--keys", kNoCard, "--frame-log", "/dev/full"},
       2,
       cannotWrite + "/dev/full" + fullWhy},
      {"sound on a full disk",
       nullptr,
       {"--keys", kCard, "--record-audio", "/dev/full"},
       2,
       cannotWrite + "/dev/full" + fullWhy},
      {"output in no directory",
       nullptr,
       {"--keys", kNoCard, "--trace", "@/none/t"},
       2,
       cannotWrite + "@/none/t: No such file or directory"},
      // A short show: a picture for every retrace takes its time.
      {"frames make their parents",
       nullptr,
       {"--keys", "n,x,@100:ctrl-break", "--record-frames", "@/a/b/c"},
       255,
       "\\^C",
       {"a"}},
      {"output over the module",
       nullptr,
       {"--keys", kCard, "--record-audio", "Quordemo.mod"},
       2,
       cannotWrite + "Quordemo.mod" + inputWhy},
      {"output that would be found as the module",
       module([](const Place& p) { Put(p.In("quordemo.mod"), DataFile("Quordemo.mod")); }),
       {"--keys", kCard, "--record-audio", "QUORDEMO.MOD"},
       2,
       cannotWrite + "QUORDEMO.MOD" + inputWhy},
      {"output over a loose resource",
       LooseFiles,
       {"--keys", kNoCard, "--trace", "QUORDEMO.PCX"},
       2,
       cannotWrite + "QUORDEMO.PCX" + inputWhy},
      {"output beside a loose resource of its name",
       LooseFiles,
       {"--keys", kNoCard, "--trace", "quordemo.pcx"},
       2,
       cannotWrite + "quordemo.pcx" + inputWhy},
      {"output over the program",
       [](const Place& p) { PutProgram(p, PackedProgram()); },
       {"--keys", kNoCard, "--frame-log", "../bin/quordemo"},
       2,
       cannotWrite + "../bin/quordemo" + inputWhy},
      {"output into a FIFO without a reader",
       [&](const Place& p) {
         PutProgram(p, PackedProgram());
         fifo(p.In("pipe"));
       },
       {"--keys", kNoCard, "--dump-text", "pipe"},
       2,
       cannotWrite + "pipe: No such device or address"},
      {"one file for two outputs",
       nullptr,
       {"--keys", kNoCard, "--trace", "out", "--frame-log", "./out"},
       2,
       cannotWrite + "\\./out: it is named for two outputs"},
      {"key script file named for an output",
       keyFile("y\nn\nx\n@2600:space\n@4000:esc\n"),
       {"--keys", "@keys.txt", "--trace", "keys.txt"},
       2,
       cannotWrite + "keys.txt" + inputWhy},
      {"key script file by another way, as the frame log",
       keyFile("y\nn\nx\n@2600:space\n@4000:esc\n"),
       {"--keys", "@./keys.txt", "--frame-log", "@/keys.txt"},
       2,
       cannotWrite + "@/keys.txt" + inputWhy},
      {"two new outputs through a link to their directory",
       [](const Place& p) {
         PutProgram(p, PackedProgram());
         fs::create_directory_symlink(".", p.In("ldir"));
       },
       {"--keys", kNoCard, "--trace", "o1.txt", "--frame-log", "ldir/o1.txt"},
       2,
       cannotWrite + "ldir/o1.txt: it is named for two outputs"},
      {"two outputs through two dangling links to one target",
       [](const Place& p) {
         PutProgram(p, PackedProgram());
         fs::create_symlink("t.log", p.In("a"));
         fs::create_symlink("t.log", p.In("b"));
       },
       {"--keys", kNoCard, "--frame-log", "a", "--trace", "b"},
       2,
       cannotWrite + "a: it is named for two outputs"},
      // Every output through a link whose target is not there makes the
      // target, as the shell's ">" would, and leaves the link as it was.
      {"trace through a dangling link",
       dangling("out", "to/trace.txt"),
       {"--keys", shortShow, "--trace", "out"},
       255,
       "\\^C",
       {"to/trace.txt"},
       nonEmpty("to/trace.txt")},
      {"frame log through a dangling link",
       dangling("out", "to/frames.log"),
       {"--keys", shortShow, "--frame-log", "out"},
       255,
       "\\^C",
       {"to/frames.log"},
       nonEmpty("to/frames.log")},
      {"sound through a dangling link",
       dangling("out.wav", "to/sound.wav"),
       {"--keys", shortShow, "--record-audio", "out.wav"},
       255,
       "\\^C",
       {"to/sound.wav"},
       nonEmpty("to/sound.wav")},
      {"text dump through a dangling link",
       dangling("out", "to/text.bin"),
       {"--keys", shortShow, "--dump-text", "out"},
       255,
       "\\^C",
       {"to/text.bin"},
       nonEmpty("to/text.bin")},
      {"video through a dangling link",
       dangling("out.mp4", "to/v.mp4"),
       {"--keys", shortShow, "--record-video", "out.mp4"},
       255,
       "\\^C",
       {"to/v.mp4"},
       nonEmpty("to/v.mp4")},
      {"frames through a dangling link",
       dangling("out", "to/pictures"),
       {"--keys", shortShow, "--record-frames", "out"},
       255,
       "\\^C",
       {"to/pictures"},
       nonEmpty("to/pictures/000065.png")},
      {"dangling link into no directory",
       dangling("out.wav", "none/sound.wav"),
       {"--keys", shortShow, "--record-audio", "out.wav"},
       2,
       cannotWrite + "out.wav: No such file or directory"},
      {"no encoder for the video",
       [](const Place& p) {
         PutProgram(p, PackedProgram());
         setenv("PATH", "/nonexistent", 1);
       },
       {"--keys", kNoCard, "--record-video", "v.mp4"},
       2,
       cannotWrite + "v.mp4: the ffmpeg program cannot be started"},
      // A run that cannot start leaves no file it made, and every file that
      // was there as it was.
      {"failed start after an output was made",
       nullptr,
       {"--keys", kNoCard, "--frame-log", "frames", "--record-audio", "@/none/w.wav"},
       2,
       cannotWrite + "@/none/w.wav: No such file or directory"},
      {"failed start over outputs that were there",
       [](const Place& p) {
         PutProgram(p, PackedProgram());
         Put(p.In("frames"), "the last run's log\n");
         Put(p.In("v.mp4"), "the last run's video");
         setenv("PATH", "/nonexistent", 1);
       },
       {"--keys", kNoCard, "--frame-log", "frames", "--record-audio", "w.wav", "--record-video",
        "v.mp4"},
       2,
       cannotWrite + "v.mp4: the ffmpeg program cannot be started"},
      {"base address that is no number",
       nullptr,
       {"--keys", "y,y,1,$,enter"},
       106,
       RunErrorLine(106)},
      // ---- The settings file: each is told, and the show runs without it.
      {"settings file with a bad line",
       settings([](const std::string& f) { Put(f, "# mine\nvideo-scale = 4\nscale = 0\n"); }),
       {"--keys", kNoCard},
       0,
       conf + ":3: bad value for --scale: 0 \\(ignored\\)"},
      {"settings file naming an option of the command line only",
       settings([](const std::string& f) { Put(f, "keys = esc\n"); }),
       {"--keys", kNoCard},
       0,
       conf + ":1: keys is an option of the command line only \\(ignored\\)"},
      {"settings file a FIFO",
       settings([&](const std::string& f) { fifo(f); }),
       {"--keys", kNoCard},
       0,
       conf + ": not a regular file"},
      {"settings file a directory",
       settings([&](const std::string& f) { dir(f); }),
       {"--keys", kNoCard},
       0,
       conf + ": not a regular file"},
      {"settings file is /dev/zero",
       settings([](const std::string& f) { fs::create_symlink("/dev/zero", f); }),
       {"--keys", kNoCard},
       0,
       conf + ": not a regular file"},
      {"settings file longer than it may be",
       settings([](const std::string& f) { Put(f, std::string(70000, '#')); }),
       {"--keys", kNoCard},
       0,
       conf + ": longer than 64 KiB"},
      {"settings file of garbage",
       settings([](const std::string& f) { Put(f, Garbage(3000)); }),
       {"--keys", kNoCard},
       0,
       "(" + conf + ":[0-9]+: [^\n]* \\(ignored\\)\n){5}" + conf +
           ": [0-9]+ more bad lines \\(ignored\\)"},
      {"output over the settings file",
       settings([](const std::string& f) { Put(f, "scaler = integer\n"); }),
       {"--keys", kNoCard, "--trace", "@/config/quordemo/quordemo.conf"},
       2,
       cannotWrite + "@/config/quordemo/quordemo.conf" + inputWhy},
      // ---- Keys and options.
      // A run the script leaves waiting ends the Ctrl-Break way, whose "^C"
      // follows the reason.
      {"timed key due at a key wait",
       nullptr,
       {"--keys", "@0:n"},
       255,
       "quordemo: key script used up at retrace 0 \\(the program waits for a key\\): "
       "Ctrl-Break\n\\^C"},
      {"timed key due at once after another",
       nullptr,
       {"--keys", "y,+0:n"},
       255,
       "quordemo: key script used up at retrace 0 \\(the program waits for a key\\): "
       "Ctrl-Break\n\\^C"},
      {"plain keys where the program only polls",
       nullptr,
       {"--keys", "n,x,a,b"},
       255,
       "quordemo: key script stuck at retrace 2104 \\(2 items left; the program only polls for "
       "keys here\\): Ctrl-Break\n\\^C"},
      {"key script from a file",
       [](const Place& p) {
         PutProgram(p, PackedProgram());
         Put(p.In("keys"), "n\nx\n\n@2600:space\r\n@4000:esc\n");
       },
       {"--keys", "@keys"},
       0,
       ""},
      {"key script file missing",
       nullptr,
       {"--keys", "@keys"},
       2,
       "quordemo: cannot read the key script keys: No such file or directory \\(try --help\\)"},
      {"timed item without its key",
       nullptr,
       {"--keys", "n,@5"},
       2,
       "quordemo: bad key in --keys: @5 \\(try --help\\)"},
      {"key script file with a NUL byte",
       keyFile(std::string("n\nx\0y\n", 6)),
       {"--keys", "@keys.txt"},
       2,
       "quordemo: bad key in --keys: x\\\\x00y \\(try --help\\)"},
      {"long bad item quoted in part",
       nullptr,
       {"--keys", "n," + std::string(300, 'x')},
       2,
       "quordemo: bad key in --keys: x{40}\\.\\.\\. \\(try --help\\)"},
      {"seed with a sign",
       nullptr,
       {"--keys", kNoCard, "--seed", "+5"},
       2,
       "quordemo: bad value for --seed: \\+5 \\(try --help\\)"},
      {"seed with a blank",
       nullptr,
       {"--keys", kNoCard, "--seed", " 5"},
       2,
       "quordemo: bad value for --seed:  5 \\(try --help\\)"},
      {"seed in hexadecimal",
       nullptr,
       {"--keys", kNoCard, "--seed", "0x5"},
       2,
       "quordemo: bad value for --seed: 0x5 \\(try --help\\)"},
      {"seed beyond 32 bits",
       nullptr,
       {"--keys", kNoCard, "--seed", "4294967296"},
       2,
       "quordemo: bad value for --seed: 4294967296 \\(try --help\\)"},
      {"video scale other than 2 or 4",
       nullptr,
       {"--keys", kNoCard, "--record-video", "show.mp4", "--video-scale", "3"},
       2,
       "quordemo: bad value for --video-scale: 3 \\(2 or 4\\) \\(try --help\\)"},
  };
  // The test's own settings file (none) for the rows that do not make one.
  const std::string config = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
  // An empty name is no file (an unset shell variable): refused, never a
  // run that records nothing.
  for (const char* option : {"--trace", "--frame-log", "--record-audio", "--record-video",
                             "--dump-text", "--record-frames"}) {
    rows.push_back({option,
                    nullptr,
                    {"--keys", kNoCard, option, ""},
                    2,
                    std::string("quordemo: bad value for ") + option + ": empty \\(try --help\\)"});
  }
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Place p;
    fs::create_directories(p.bin());
    fs::create_directories(p.run());
    if (row.prepare) {
      row.prepare(p);
    } else {
      PutProgram(p, PackedProgram());
    }
    std::vector<std::string> args = {"--headless"};
    for (std::string a : row.args) {
      if (a.rfind("@/", 0) == 0) a = p.run() + a.substr(1);
      args.push_back(a);
    }
    auto before = Contents(p.dir.path.string());
    std::string path = std::getenv("PATH");
    ProgramRun run = RunProgram(p.bin() + "/quordemo", args, p.run(), 60);
    setenv("PATH", path.c_str(), 1);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    EXPECT_EQ(run.exitCode, row.code) << run.err;
    std::string line = std::regex_replace(row.line, std::regex("@/"), p.run() + "/");
    if (line.empty()) {
      EXPECT_EQ(run.err, "");
    } else {
      EXPECT_TRUE(std::regex_match(run.err, std::regex(line + "\n"))) << run.err;
    }
    if (row.made) row.made(p);
    auto after = Contents(p.dir.path.string());
    for (const std::string& made : row.wrote) {
      for (auto it = after.begin(); it != after.end();) {
        it = it->first.rfind("run/" + made, 0) == 0 ? after.erase(it) : std::next(it);
      }
    }
    EXPECT_EQ(after, before);
  }
}

}  // namespace
