// The resource table: the container probe, loads from the container and from
// loose files, the destination's capacity, damaged directories, the failure
// codes, and the packer that writes the container.
#include "resources/resource_table.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/machine.h"
#include "tools/packer/container.h"
#include "video/screen.h"

namespace {

// Runs a call that stops the program, in graphics mode as the load phase
// does, where the run-time error report reaches the host's teletype; answers
// the exit code and the report.
template <typename F>
int StopOf(F&& f, std::string& report) {
  SetGraphicsMode();
  ::testing::internal::CaptureStdout();
  // ExitCodeOf answers -1 when the call returns normally, so a call that fails to stop shows up as
  // a wrong code. It comes back in both cases, which lets the capture be ended here.
  int code = ExitCodeOf(f);
  report = ::testing::internal::GetCapturedStdout();
  return code;
}

// A scratch directory that is also the current directory, where the loose
// resource files are looked up.
struct LooseDir {
  ScratchDir dir;
  // Read while the members are initialised, before the constructor body changes the directory.
  std::filesystem::path previous = std::filesystem::current_path();
  LooseDir() { std::filesystem::current_path(dir.path); }
  // The destructor body runs before the members are destroyed, so the process has left the scratch
  // directory by the time dir goes away.
  ~LooseDir() { std::filesystem::current_path(previous); }
  // The stream is a temporary that closes at the end of its statement, so the bytes are in the
  // file before the path is handed back.
  std::string Write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir.path / name, std::ios::binary) << bytes;
    return dir / name;
  }
};

// Bytes that tell every position apart from its neighbours.
std::string Pattern(size_t n, uint8_t seed) {
  std::string s(n, '\0');
  // The i / 251 term breaks the 256-byte period that i * 7 alone would have: with seed 1, position
  // 0 holds 1 and position 256 holds 2. Data read from the wrong offset therefore does not pass as
  // the right data, and different seeds tell resources apart.
  for (size_t i = 0; i < n; i++) s[i] = static_cast<char>((i * 7 + i / 251 + seed) & 0xFF);
  return s;
}

// The demo's table: count 3 and its three names.
void DemoTable() {
  // Must run after ProbeContainer, which clears the count and the names.
  ResourceTable.count = 3;
  SetResourceName(1, "QUORDEMO.FNT");
  SetResourceName(2, "QUORDEMO.PCX");
  SetResourceName(3, "QUORDEMO.TXT");
}

// Leaves count at 0, so a test has to set it before LoadResource accepts an index.
void ProbeFile(const std::string& path) {
  dos::SetProgramFileForTest(path);
  ResourceTable = {};
  ProbeContainer();
}

// Buffers are filled with this value before a load; a byte that no longer holds it was written to.
constexpr uint8_t kGuard = 0xEE;

TEST(ContainerWriter, TailIsTheDirectoryThenTheCountedSignature) {
  // Worked by hand from the format: resource 1 spans bytes 10..12 of a
  // 10-byte program; 51 little-endian offsets, the length 53, the text.
  std::string want("\x0A\0\0\0\x0D\0\0\0", 8);
  // Resource i runs from offset i-1 up to offset i, so 50 resources need 51 offsets. Two are used
  // here and 49 stay zero. With 204 directory bytes, the length byte and 53 characters, the tail
  // is 258 bytes long.
  want += std::string(49 * 4, '\0');
  want += '\x35';
  want += "* Packed with Quorlax Zembly v1.00 utility (C) 1996 *";
  EXPECT_EQ(ContainerTail({10, 13}), want);
  EXPECT_EQ(PackContainer(std::string(10, 'P'), {"abc"}), std::string(10, 'P') + "abc" + want);
}

// The expected offsets are running sums: 62608 + 24800 = 87408, + 11066 = 98474, + 1836 = 100310.
// The 258-byte tail brings the file to 100568.
TEST(ResourceTable, DeliveredDirectoryGivesEachEntryFromItsPlace) {
  ResetPc();
  ScratchDir dir;
  // An executable of 62608 bytes with the delivered sizes appended by the
  // packer: N = 100568.
  std::ofstream(dir / "exe", std::ios::binary) << Pattern(62608, 1);
  const std::string entries[] = {Pattern(24800, 2), Pattern(11066, 3), Pattern(1836, 4)};
  const char* names[] = {"f", "p", "t"};
  for (int i = 0; i < 3; i++) std::ofstream(dir / names[i], std::ios::binary) << entries[i];
  ProgramRun pack = RunProgram(std::string(QUOR_TOOLS_DIR) + "/quorpack",
                               {dir / "exe", dir / "f", dir / "p", dir / "t", "-o", dir / "out"},
                               dir.path.string());
  ASSERT_EQ(pack.exitCode, 0) << pack.err;
  ASSERT_EQ(std::filesystem::file_size(dir / "out"), 100568u);

  ProbeFile(dir / "out");
  EXPECT_TRUE(ResourceTable.packed);
  EXPECT_EQ(ResourceTable.count, 0);
  const uint32_t want[] = {62608, 87408, 98474, 100310};
  for (int i = 0; i <= kMaxResources; i++) {
    // Slots after the last used offset are zero, so a fourth entry would run from 100310 back to
    // 0; the count is what keeps loads away from it.
    EXPECT_EQ(ResourceTable.offsets[i], i <= 3 ? want[i] : 0u) << i;
  }
  // The names are not used in the container case.
  ResourceTable.count = 3;
  std::string file = ReadFileText(dir / "out");
  // The third capacity is two bytes less than the 1836-byte entry, so that load must be cut short.
  // The 16 guard bytes added to each buffer catch a store past the capacity.
  const uint32_t capacities[] = {24800, 11066, 1834};
  for (int16_t i = 1; i <= 3; i++) {
    std::vector<uint8_t> buffer(capacities[i - 1] + 16, kGuard);
    ASSERT_TRUE(LoadResource(i, buffer.data(), capacities[i - 1]));
    std::string got(buffer.begin(), buffer.begin() + capacities[i - 1]);
    EXPECT_EQ(got, file.substr(want[i - 1], capacities[i - 1])) << i;
    EXPECT_EQ(got, entries[i - 1].substr(0, capacities[i - 1])) << i;
    for (size_t g = capacities[i - 1]; g < buffer.size(); g++) ASSERT_EQ(buffer[g], kGuard) << i;
  }
}

// Counted from the end, the text takes positions 53 to 1, the length byte position 54 and the
// directory 258 to 55. Position 100 falls in offset 39, which a container with one resource does
// not use, so the file is still recognised.
TEST(ResourceTable, SignatureMustMatchExactly) {
  struct Case {
    const char* what;
    int fromEnd;  // position of the changed byte, counted from the end
    char value;
    bool packed;
  } cases[] = {
      {"intact", 0, 0, true},
      {"length byte 52", 54, 52, false},
      {"length byte 54", 54, 54, false},
      {"length byte 0", 54, 0, false},
      {"first character", 53, '+', false},
      {"middle character", 30, 'q', false},
      {"last character", 1, '!', false},
      {"directory byte", 100, 'x', true},  // not part of the signature
  };
  for (const Case& c : cases) {
    ResetPc();
    ScratchDir dir;
    std::string file = PackContainer(Pattern(300, 9), {"abc"});
    // fromEnd 0 marks the intact case, where no byte is changed.
    if (c.fromEnd > 0) file[file.size() - c.fromEnd] = c.value;
    std::ofstream(dir / "prog", std::ios::binary) << file;
    ProbeFile(dir / "prog");
    EXPECT_EQ(ResourceTable.packed, c.packed) << c.what;
    // A rejected file must leave no directory behind, not even a partly read one.
    if (!c.packed) {
      for (uint32_t o : ResourceTable.offsets) EXPECT_EQ(o, 0u) << c.what;
    }
  }
}

TEST(ResourceTable, WithoutContainerTheLooseFilesAreRead) {
  ResetPc();
  LooseDir loose;
  // A program file with no container; the probe also clears count and names.
  ResourceTable.count = 7;
  SetResourceName(5, "OLD.DAT");
  dos::SetProgramFileForTest(loose.Write("prog", Pattern(5000, 1)));
  ProbeContainer();
  EXPECT_FALSE(ResourceTable.packed);
  EXPECT_EQ(ResourceTable.count, 0);
  for (const std::string& n : ResourceTable.names) EXPECT_EQ(n, "");

  DemoTable();
  // Names match without regard to case; the directory is not used.
  loose.Write("quordemo.fnt", "font bytes");
  loose.Write("Quordemo.Txt", "scroll text");
  // A start far beyond the file, which would stop a load from the container. Resource 1 still
  // loads, so the loose path does not consult the offsets.
  ResourceTable.offsets[0] = 0xFFFFFFF0u;
  uint8_t buffer[32];
  std::memset(buffer, kGuard, sizeof buffer);
  ASSERT_TRUE(LoadResource(1, buffer, 32));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 10), "font bytes");
  // The loose file is shorter than the buffer, and the rest of the buffer keeps its contents.
  EXPECT_EQ(buffer[10], kGuard);
  ASSERT_TRUE(LoadResource(3, buffer, 32));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 11), "scroll text");
}

// A resource larger than the destination is cut, and the load still answers true: 1836 bytes into
// 1834 store 1834, and 5 bytes into 0 store none. Each size runs through both sources, which must
// behave alike.
TEST(ResourceTable, NeverStoresMoreThanTheDestinationHolds) {
  struct Case {
    bool packed;
    uint32_t size, capacity;
  } cases[] = {
      {true, 0, 16},      {false, 0, 16},      {true, 15, 16},     {false, 15, 16},
      {true, 16, 16},     {false, 16, 16},     {true, 1836, 1834}, {false, 1836, 1834},
      {true, 24800, 100}, {false, 24800, 100}, {true, 5, 0},       {false, 5, 0},
  };
  for (const Case& c : cases) {
    ResetPc();
    LooseDir loose;
    // Resource 2 in either form: behind the two bytes of "xy" in the container, or as the file
    // that DemoTable names second.
    std::string resource = Pattern(c.size, 5);
    if (c.packed) {
      dos::SetProgramFileForTest(
          loose.Write("prog", PackContainer(Pattern(700, 1), {"xy", resource})));
    } else {
      dos::SetProgramFileForTest(loose.Write("prog", Pattern(700, 1)));
      loose.Write("QUORDEMO.PCX", resource);
    }
    ResourceTable = {};
    ProbeContainer();
    ASSERT_EQ(ResourceTable.packed, c.packed);
    DemoTable();
    // The 64 extra bytes catch an overrun and also keep the buffer non-empty when the capacity is
    // 0.
    std::vector<uint8_t> buffer(c.capacity + 64, kGuard);
    ASSERT_TRUE(LoadResource(2, buffer.data(), c.capacity)) << c.packed << " " << c.size;
    uint32_t stored = std::min(c.size, c.capacity);
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + stored), resource.substr(0, stored))
        << c.packed << " " << c.size;
    for (size_t i = stored; i < buffer.size(); i++) {
      ASSERT_EQ(buffer[i], kGuard) << c.packed << " " << c.size << " at " << i;
    }
  }
}

// The signature is intact in every case, so the probe accepts the file and the damage is met only
// by the load. The small destinations show that the entry's full range is judged before it is cut
// to the capacity: 8 bytes from position 300 could be read, yet the load must stop. For a
// backwards entry such as 320 to 310, an unsigned 32-bit length would wrap to 4294967286.
TEST(ResourceTable, DamagedDirectoriesStopWithCode100BeforeStoringAByte) {
  // The file is 300 bytes of program, 40 of entries, and the 258-byte tail:
  // N = 598.
  const uint32_t kN = 598;
  struct Case {
    const char* what;
    uint32_t start, end;
    uint32_t capacity;
  } cases[] = {
      {"entry reaching one byte past the end", 300, kN + 1, 4096},
      {"entry reaching past the end, small destination", 300, kN + 1000, 8},
      {"entry starting past the end", kN + 10, kN + 20, 4096},
      {"entry running backwards", 320, 310, 4096},
      {"entry running backwards, small destination", 320, 310, 8},
      {"entry running back to 0", 300, 0, 64},
      {"entry at the top of the 32-bit range", 0xFFFFFF00u, 0xFFFFFFFFu, 4096},
      {"entry from 0 to the top", 0, 0xFFFFFFFFu, 4096},
  };
  for (const Case& c : cases) {
    ResetPc();
    ScratchDir dir;
    // The case's pair sits in offsets 2 and 3, which makes it resource 3.
    std::string file = Pattern(300, 1) + Pattern(40, 2) + ContainerTail({0, 300, c.start, c.end});
    ASSERT_EQ(file.size(), kN);
    std::ofstream(dir / "prog", std::ios::binary) << file;
    ProbeFile(dir / "prog");
    ASSERT_TRUE(ResourceTable.packed);
    ResourceTable.count = 3;
    std::vector<uint8_t> buffer(c.capacity + 64, kGuard);
    std::string report;
    EXPECT_EQ(StopOf([&] { LoadResource(3, buffer.data(), c.capacity); }, report), 100) << c.what;
    for (size_t i = 0; i < buffer.size(); i++) ASSERT_EQ(buffer[i], kGuard) << c.what;
    // rfind with position 0 matches only at the start, so this is a prefix test; the place after
    // "at" is left open.
    EXPECT_EQ(report.rfind("Runtime error 100 at ", 0), 0u) << c.what << ": " << report;
  }
}

// The codes are those of DOS: 2 for file not found, 3 for path not found and 5 for access denied.
// PLAIN is a file used as a directory, hence 3; SUB is a directory opened as a file, hence 5.
TEST(ResourceTable, FailingFileOperationsStopWithTheDosCode) {
  struct Case {
    const char* what;
    bool packed;
    std::string looseName;
    int code;
  } cases[] = {
      {"missing loose file", false, "QUORDEMO.FNT", 2},
      {"empty name", false, "", 2},
      {"path through a file", false, "PLAIN/X.FNT", 3},
      {"directory as a file", false, "SUB", 5},
  };
  for (const Case& c : cases) {
    ResetPc();
    LooseDir loose;
    loose.Write("PLAIN", "x");
    std::filesystem::create_directory(loose.dir.path / "SUB");
    dos::SetProgramFileForTest(loose.Write("prog", Pattern(400, 1)));
    ResourceTable = {};
    ProbeContainer();
    // Set after the probe, which has just cleared the count and the names.
    ResourceTable.count = 1;
    SetResourceName(1, c.looseName);
    uint8_t buffer[8];
    std::string report;
    EXPECT_EQ(StopOf([&] { LoadResource(1, buffer, 8); }, report), c.code) << c.what;
    EXPECT_EQ(report.rfind("Runtime error " + std::to_string(c.code) + " at ", 0), 0u) << report;
  }
  // A program file that cannot be opened stops the probe, and a load from
  // the container whose program file has gone; each open is a place of its
  // own in the report.
  std::string reports[3];
  ResetPc();
  dos::SetProgramFileForTest("/nonexistent/quordemo");
  EXPECT_EQ(StopOf([] { ProbeContainer(); }, reports[0]), 2);
  ResetPc();
  ScratchDir dir;
  std::ofstream(dir / "prog", std::ios::binary) << PackContainer("exe", {"a"});
  ProbeFile(dir / "prog");
  ResourceTable.count = 1;
  // Removed only after a successful probe, so the failure comes from the load, which opens the
  // program file again.
  std::filesystem::remove(dir / "prog");
  uint8_t buffer[8];
  EXPECT_EQ(StopOf([&] { LoadResource(1, buffer, 8); }, reports[1]), 2);
  ResetPc();
  // This load relies on count still being 1; with a smaller count it would answer false without
  // trying to open the file.
  ResourceTable.packed = false;
  SetResourceName(1, "MISSING.FNT");
  EXPECT_EQ(StopOf([&] { LoadResource(1, buffer, 8); }, reports[2]), 2);
  // All three stops have code 2, so the reports can differ only in the place they name.
  EXPECT_NE(reports[0], reports[1]);
  EXPECT_NE(reports[1], reports[2]);
  EXPECT_NE(reports[0], reports[2]);
}

TEST(ResourceTable, ProgramFileTooShortForTheProbeStopsWithCode100) {
  // Shorter than the signature; and a valid signature with no room for the
  // directory before it.
  std::string signatureOnly = ContainerTail({}).substr(kDirectoryBytes);
  // The first file has 8 bytes, fewer than the 54 of the signature. The second has 100 + 54 = 154:
  // its signature is whole, but the directory would have to begin 258 bytes before the end.
  for (const std::string& file : {std::string("MZ short"), Pattern(100, 3) + signatureOnly}) {
    ResetPc();
    ScratchDir dir;
    std::ofstream(dir / "prog", std::ios::binary) << file;
    dos::SetProgramFileForTest(dir / "prog");
    EXPECT_EQ(ExitCodeOf([] { ProbeContainer(); }), 100) << file.size();
  }
}

// An index must lie in 1 to 50 and also be no greater than count. The rows with count 60 show that
// count alone is not enough: 51 is below it but has no slot in the table.
TEST(ResourceTable, IndicesOutsideTheTableAnswerFalseAndOpenNothing) {
  struct Case {
    int16_t count, index;
  } cases[] = {{3, 4}, {3, 50}, {3, 51}, {0, 1}, {3, 0}, {3, -1}, {60, 51}, {60, 32767}};
  for (bool packed : {true, false}) {
    for (const Case& c : cases) {
      ResetPc();
      LooseDir loose;
      // Any open would fail and stop the program: the program file is gone
      // and no loose file exists.
      dos::SetProgramFileForTest("/nonexistent/quordemo");
      ResourceTable = {};
      ResourceTable.packed = packed;
      ResourceTable.count = c.count;
      // Every slot names a missing file, so an index wrongly let through would stop the program
      // instead of passing unnoticed.
      for (int16_t i = 1; i <= kMaxResources; i++) SetResourceName(i, "MISSING.DAT");
      uint8_t buffer[8];
      std::memset(buffer, kGuard, sizeof buffer);
      // Starts as true so that the check below cannot pass unless the load really answered false.
      bool answer = true;
      EXPECT_EQ(ExitCodeOf([&] { answer = LoadResource(c.index, buffer, 8); }), -1)
          << c.count << " " << c.index;
      EXPECT_FALSE(answer);
      for (uint8_t b : buffer) EXPECT_EQ(b, kGuard);
    }
  }
}

TEST(ResourceTable, EveryLoadAndFileTestClosesItsFile) {
  // More calls than DOS has handles: a file left open would make an open
  // fail with code 4.
  ResetPc();
  LooseDir loose;
  loose.Write("Quordemo.mod", "M.K.");
  loose.Write("QUORDEMO.TXT", "text");
  std::string prog = loose.Write("prog", PackContainer(Pattern(100, 1), {"abc", "de"}));
  // Both outcomes of the file test are repeated, since the found and the missing case may leave by
  // different paths.
  for (int i = 0; i < 40; i++) {
    EXPECT_TRUE(FileExists("QUORDEMO.MOD"));
    EXPECT_FALSE(FileExists("MISSING.MOD"));
  }
  ResourceTable = {};
  ResourceTable.count = 3;
  SetResourceName(3, "QUORDEMO.TXT");
  uint8_t buffer[8];
  for (int i = 0; i < 40; i++) ASSERT_TRUE(LoadResource(3, buffer, 8));
  ProbeFile(prog);
  ResourceTable.count = 2;
  for (int i = 0; i < 40; i++) ASSERT_TRUE(LoadResource(2, buffer, 8));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 2), "de");
  for (int i = 0; i < 40; i++) ProbeContainer();
  // A DOS program has 20 handles by default, five of them taken by the standard devices. Opening
  // 15 files at once works only if the loops above left none open.
  int handles[15];
  for (int& h : handles) ASSERT_EQ(dos::OpenFile("QUORDEMO.TXT", h), 0);
}

// Twelve characters are a full DOS name: eight, the dot and three. A longer name is cut silently,
// so the second becomes QUORDEMO.PCX.
TEST(ResourceTable, NamesAreCutTo12Characters) {
  ResetPc();
  ResourceTable = {};
  SetResourceName(1, "QUORDEMO.FNT");
  SetResourceName(2, "QUORDEMO.PCXEXTRA");
  EXPECT_EQ(ResourceTable.names[1], "QUORDEMO.FNT");
  EXPECT_EQ(ResourceTable.names[2], "QUORDEMO.PCX");
}

// The limits are tried on both sides: 65535 bytes and 50 resources pass, one more of either is
// refused. The message column is a fragment that must occur in the error output, either the limit
// or the name of the missing file.
TEST(ResourcePacker, RefusesWhatTheContainerCannotHold) {
  ScratchDir dir;
  std::string packer = std::string(QUOR_TOOLS_DIR) + "/quorpack";
  std::ofstream(dir / "exe", std::ios::binary) << "program";
  std::ofstream(dir / "big", std::ios::binary) << std::string(65536, 'b');
  std::ofstream(dir / "max", std::ios::binary) << std::string(65535, 'm');
  std::ofstream(dir / "one", std::ios::binary) << "1";
  struct Case {
    const char* what;
    std::vector<std::string> resources;
    bool accepted;
    const char* message;
  } cases[] = {
      {"a resource of 65535 bytes", {dir / "max"}, true, ""},
      {"a resource of 65536 bytes", {dir / "one", dir / "big"}, false, "65535"},
      {"50 resources", std::vector<std::string>(50, dir / "one"), true, ""},
      {"51 resources", std::vector<std::string>(51, dir / "one"), false, "50"},
      {"a missing resource", {dir / "none"}, false, "none"},
  };
  for (const Case& c : cases) {
    // Without this, the output of an accepted case would still be there when a refused one checks
    // that no file exists.
    std::filesystem::remove(dir / "out");
    std::vector<std::string> args = {dir / "exe"};
    args.insert(args.end(), c.resources.begin(), c.resources.end());
    args.insert(args.end(), {"-o", dir / "out"});
    ProgramRun run = RunProgram(packer, args, dir.path.string());
    if (c.accepted) {
      EXPECT_EQ(run.exitCode, 0) << c.what << ": " << run.err;
      struct stat st;
      ASSERT_EQ(stat((dir / "out").c_str(), &st), 0) << c.what;
      // All three execute bits are required, because the packed file is itself the program to run.
      EXPECT_EQ(st.st_mode & 0111, 0111u) << c.what;
    } else {
      EXPECT_NE(run.exitCode, 0) << c.what;
      EXPECT_NE(run.err.find(c.message), std::string::npos) << c.what << ": " << run.err;
      EXPECT_FALSE(std::filesystem::exists(dir / "out")) << c.what;
      // A refusal must leave neither the finished file nor the partial one.
      EXPECT_FALSE(std::filesystem::exists(dir / "out.partial")) << c.what;
    }
  }
  // Without -o or without an executable: a usage message.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{dir / "exe", dir / "one"}, std::vector<std::string>{"-o", "x"}}) {
    ProgramRun run = RunProgram(packer, args, dir.path.string());
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("usage"), std::string::npos);
  }
}

// The empty resource in the middle gives two equal offsets: 1000, 1010, 1010, 1013. The resource
// after it must still be number 3, and the whole file comes to 1013 + 258 = 1271 bytes.
TEST(ResourcePacker, WritesTheFormatTheReaderExpects) {
  ScratchDir dir;
  std::ofstream(dir / "exe", std::ios::binary) << Pattern(1000, 1);
  std::ofstream(dir / "a", std::ios::binary) << Pattern(10, 2);
  std::ofstream(dir / "empty", std::ios::binary) << "";
  std::ofstream(dir / "b", std::ios::binary) << Pattern(3, 3);
  ProgramRun run = RunProgram(std::string(QUOR_TOOLS_DIR) + "/quorpack",
                              {dir / "exe", dir / "a", dir / "empty", dir / "b", "-o", dir / "out"},
                              dir.path.string());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // Byte for byte what the hand-written container of these files holds.
  EXPECT_EQ(ReadFileText(dir / "out"),
            PackContainer(Pattern(1000, 1), {Pattern(10, 2), "", Pattern(3, 3)}));
}

}  // namespace
