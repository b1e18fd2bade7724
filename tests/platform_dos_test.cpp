/*
 * Checks the file calls, the memory pool and the ways the program stops. File calls return a code
 * and pass results through references, while a pool request that cannot be met stops the program.
 * ExitCodeOf runs such a call and gives the exit code, or -1 if the call returned normally.
 * Handles, pool, hooks and the text page are shared between calls, so tests that use them start
 * with ResetPc.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "tests/support/machine.h"
#include "tests/support/scratch_dir.h"

namespace {

TEST(DosFiles, OpenReadSeekSizeClose) {
  ResetPc();
  ScratchDir dir;
  std::string file = dir.Write("DATA.BIN", "0123456789");
  int h;
  ASSERT_EQ(dos::OpenFile(file, h), 0);
  uint32_t size = 0;
  EXPECT_EQ(dos::FileSize(h, size), 0);
  EXPECT_EQ(size, 10u);
  // Offset 7 of 10 leaves three bytes for a request of eight, so only the count tells how much of
  // the buffer is filled.
  EXPECT_EQ(dos::Seek(h, 7), 0);
  char buf[8] = {};
  uint32_t got = 0;
  EXPECT_EQ(dos::Read(h, buf, 8, got), 0);
  EXPECT_EQ(got, 3u);  // a short read is no error of the read itself
  EXPECT_EQ(std::string(buf, got), "789");
  EXPECT_EQ(dos::Close(h), 0);
  // A handle is dead after its first close, and a second close reports that instead of succeeding.
  EXPECT_EQ(dos::Close(h), dos::kInvalidHandle);
}

TEST(DosFiles, ErrorCodes) {
  ResetPc();
  ScratchDir dir;
  std::string file = dir.Write("plain", "x");
  std::string locked = dir.Write("locked", "x");
  chmod(locked.c_str(), 0);
  std::filesystem::create_directory(dir.path / "sub");
  mkfifo((dir.path / "fifo").c_str(), 0600);
  // A missing directory gives the same code as a missing file. kPathNotFound is for a path that
  // goes through something that is not a directory, here the regular file "plain".
  struct Case {
    std::string name;
    int code;
  } cases[] = {
      {(dir.path / "missing.fnt").string(), dos::kFileNotFound},
      {(dir.path / "nodir" / "x.fnt").string(), dos::kFileNotFound},
      {file + "/x", dos::kPathNotFound},
      {(dir.path / "sub").string(), dos::kAccessDenied},
      // Only regular files open, and nothing waits: a FIFO without a writer,
      // a device.
      {(dir.path / "fifo").string(), dos::kAccessDenied},
      {"/dev/zero", dos::kAccessDenied},
      {"/dev/tty", dos::kAccessDenied},
      {"", dos::kFileNotFound},
  };
  for (const Case& c : cases) {
    int h;
    EXPECT_EQ(dos::OpenFile(c.name, h), c.code) << c.name;
  }
  // Root may read a file whatever its mode bits say, so the refusal can only be expected for other
  // users.
  if (geteuid() != 0) {
    int h;
    EXPECT_EQ(dos::OpenFile(locked, h), dos::kAccessDenied);
  }
}

TEST(DosFiles, NamesMatchWithoutRegardToCase) {
  ResetPc();
  ScratchDir dir;
  dir.Write("Quordemo.mod", "M");
  dir.Write("quordemo.fnt", "F");
  for (const char* name : {"Quordemo.mod", "QUORDEMO.MOD", "QUORDEMO.FNT", "quordemo.FNT"}) {
    int h;
    EXPECT_EQ(dos::OpenFile((dir.path / name).string(), h), 0) << name;
    dos::Close(h);
  }
  // The exact name wins where both exist.
  dir.Write("QUORDEMO.FNT", "G");
  // Both spellings now exist side by side, which needs a file system that distinguishes case. The
  // byte read tells them apart: 'G' from the exact name, 'F' from the other.
  int h;
  ASSERT_EQ(dos::OpenFile((dir.path / "QUORDEMO.FNT").string(), h), 0);
  char c = 0;
  uint32_t got;
  dos::Read(h, &c, 1, got);
  EXPECT_EQ(c, 'G');
  dos::Close(h);
}

// A bare name the current directory lacks is looked for in the data
// directories, first match wins; a name with a directory part is never moved.
TEST(DosFiles, BareNamesFallBackToTheDataDirectoriesInOrder) {
  ResetPc();
  ScratchDir cwd, first, second;
  // The current directory belongs to the whole process, so it is put back at the end for the tests
  // that follow.
  std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(cwd.path);
  first.Write("quordemo.mod", "1");
  // This directory has the exact spelling and the first one does not, yet the first must win:
  // directory order counts before exact case.
  second.Write("Quordemo.mod", "2");
  second.Write("QUORDEMO.FNT", "F");
  cwd.Write("QUORDEMO.TXT", "T");
  second.Write("QUORDEMO.TXT", "t");
  dos::SetDataDirectories({first.path.string(), second.path.string()});
  struct Case {
    std::string name, resolved;
  };
  const Case cases[] = {
      {"Quordemo.mod", (first.path / "quordemo.mod").string()},
      {"QUORDEMO.FNT", (second.path / "QUORDEMO.FNT").string()},
      {"QUORDEMO.TXT", "QUORDEMO.TXT"},
      {"./QUORDEMO.FNT", "./QUORDEMO.FNT"},
      {"NONE.BIN", "NONE.BIN"},
  };
  // A name found in the current directory or found nowhere comes back unchanged, so a later open
  // reports the name as it was asked for.
  for (const Case& c : cases) EXPECT_EQ(dos::ResolveName(c.name), c.resolved) << c.name;
  int h;
  ASSERT_EQ(dos::OpenFile("Quordemo.mod", h), 0);
  char byte = 0;
  uint32_t got;
  dos::Read(h, &byte, 1, got);
  dos::Close(h);
  EXPECT_EQ(byte, '1');
  EXPECT_EQ(dos::OpenFile("./QUORDEMO.FNT", h), dos::kFileNotFound);
  std::filesystem::current_path(previous);
}

TEST(DosFiles, NamesFoundNowhereAreRememberedOnce) {
  ResetPc();
  ScratchDir cwd;
  std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(cwd.path);
  cwd.Write("HERE.BIN", "H");
  int h;
  for (const char* name : {"Quordemo.mod", "HERE.BIN", "Quordemo.mod", "/nodir/X.BIN", "OTHER"}) {
    if (dos::OpenFile(name, h) == 0) dos::Close(h);
  }
  // The repeated name is listed once, at its first place. HERE.BIN opened, and /nodir/X.BIN is
  // left out although it failed, because it has a directory part.
  EXPECT_EQ(dos::MissingNames(), (std::vector<std::string>{"Quordemo.mod", "OTHER"}));
  std::filesystem::current_path(previous);
}

// The order is the program's own directory, then share/quordemo beside that directory, then the
// installed one. For a program in the root, the parent of "/" is "/" again, which gives
// /share/quordemo. An empty program path leaves just the installed directory.
TEST(DosFiles, DataDirectoriesOfAProgram) {
  struct Case {
    std::string program, installed;
    std::vector<std::string> dirs;
  };
  const Case cases[] = {
      {"/opt/q/bin/quordemo",
       "/usr/local/share/quordemo",
       {"/opt/q/bin", "/opt/q/share/quordemo", "/usr/local/share/quordemo"}},
      // Installed where it was built for: the installed directory once.
      {"/usr/games/quordemo", "/usr/share/quordemo", {"/usr/games", "/usr/share/quordemo"}},
      {"/quordemo", "/usr/share/quordemo", {"/", "/share/quordemo", "/usr/share/quordemo"}},
      {"", "/usr/share/quordemo", {"/usr/share/quordemo"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dos::DataDirectoriesOf(c.program, c.installed), c.dirs) << c.program;
  }
}

TEST(DosFiles, ProgramFileOpens) {
  ResetPc();
  int h;
  ASSERT_EQ(dos::OpenSelf(h), 0);
  uint32_t size = 0;
  dos::FileSize(h, size);
  EXPECT_GT(size, 1000u);
  dos::Close(h);
}

TEST(DosPool, FirstFitAndGiveBack) {
  ResetPc();
  EXPECT_EQ(dos::MaxAvail(), dos::kPoolSize);
  void* a = dos::GetMem(24800);
  void* b = dos::GetMem(64000);
  void* c = dos::GetMem(65535);
  // The block of 65535 bytes is charged as 65536, since sizes are rounded up; the other two are
  // charged exactly.
  EXPECT_EQ(dos::kPoolSize - dos::MemAvail(), 24800u + 64000u + 65536u);
  // FreeMem is given the size that was requested, not the rounded one.
  dos::FreeMem(c, 65535);
  void* d = dos::GetMem(1834);
  EXPECT_EQ(d, c);  // first fit reuses the freed place
  // The hole at the start lies below the space left behind d, so first fit must choose it for the
  // next block.
  dos::FreeMem(a, 24800);
  void* e = dos::GetMem(1000);
  EXPECT_EQ(e, a);
  // Segments resolve back to the blocks.
  EXPECT_EQ(dos::SegmentBase(dos::SegmentOf(b)), b);
  dos::FreeMem(b, 64000);
  dos::FreeMem(d, 1834);
  dos::FreeMem(e, 1000);
  EXPECT_EQ(dos::MemAvail(), dos::kPoolSize);
}

TEST(DosPool, ExhaustionStopsWith203) {
  ResetPc();
  dos::GetMem(200000);
  EXPECT_EQ(ExitCodeOf([] { dos::GetMem(200000); }), dos::kHeapOverflow);
}

TEST(DosPool, NoContiguousBlockStopsWith203) {
  ResetPc();
  void* a = dos::GetMem(100000);
  dos::GetMem(100000);
  void* c = dos::GetMem(100000);
  // This takes the rest of the pool: 3 * 100000 + 27680 = 327680. Without it the free tail could
  // satisfy the large request below.
  dos::GetMem(27680);
  dos::FreeMem(a, 100000);
  dos::FreeMem(c, 100000);
  // 200000 bytes are free, but not in one piece.
  EXPECT_EQ(dos::MemAvail(), 200000u);
  // Each hole holds 100000 bytes with a used block between them, so 150000 fits in neither.
  EXPECT_EQ(ExitCodeOf([] { dos::GetMem(150000); }), dos::kHeapOverflow);
}

// Exit hooks are plain functions here, so they leave their trace in a global, which each test
// clears before registering them.
std::vector<int> HookOrder;
void HookA() {
  HookOrder.push_back(1);
}
void HookB() {
  HookOrder.push_back(2);
}

TEST(DosExit, HooksRunMostRecentFirstOnce) {
  ResetPc();
  HookOrder.clear();
  dos::AddExitHook(HookA);
  dos::AddExitHook(HookB);
  EXPECT_EQ(ExitCodeOf([] { dos::Halt(7); }), 7);
  // An exact comparison also shows that neither hook ran twice.
  EXPECT_EQ(HookOrder, (std::vector<int>{2, 1}));
}

TEST(DosExit, RunErrorPrintsTheLineAndExitsWithTheCode) {
  ResetPc();
  HookOrder.clear();
  dos::AddExitHook(HookA);
  int code = ExitCodeOf([] { dos::RunError(2); });
  EXPECT_EQ(code, 2);
  EXPECT_EQ(HookOrder, (std::vector<int>{1}));
  std::string row(reinterpret_cast<const char*>(vga::TextMemory()), 80 * 2);
  std::string text;
  for (size_t i = 0; i < row.size(); i += 2) text += row[i];
  // "Runtime error 2 at SSSS:OOOO."
  EXPECT_EQ(text.substr(0, 19), "Runtime error 2 at ");
  // The opening text takes columns 0 to 18, the segment 19 to 22, the colon 23 and the offset 24
  // to 27.
  EXPECT_EQ(text[23], ':');
  EXPECT_EQ(text[28], '.');
  EXPECT_EQ(text[29], ' ');
}

// The report a call that stops prints on the first row of the page.
template <typename F>
std::string StopReport(F stop, int code) {
  // A fresh page puts the report on row 0. The text is cut after its full stop; if there is none,
  // npos + 1 wraps to 0 and the result is empty.
  ResetPc();
  EXPECT_EQ(ExitCodeOf(stop), code);
  std::string text;
  for (int i = 0; i < 80; i++) text += static_cast<char>(vga::TextMemory()[i * 2]);
  return text.substr(0, text.find('.') + 1);
}

TEST(DosExit, StopOnErrorPassesZeroAndStopsAtTheCallersPlace) {
  ResetPc();
  // Code 0 means no error, so the call returns and ExitCodeOf gives -1.
  EXPECT_EQ(ExitCodeOf([] { dos::StopOnError(0); }), -1);
  // The same line gives the same place as RunError there; another line
  // another place, so the report names the caller, not the helper.
  std::function<void()> helper = [] { dos::StopOnError(5); }, direct = [] { dos::RunError(5); };
  // The place depends on the source line, so this lambda needs its own line while the two above
  // must share one.
  std::function<void()> elsewhere = [] { dos::StopOnError(5); };
  std::string report = StopReport(helper, 5);
  EXPECT_EQ(report.rfind("Runtime error 5 at ", 0), 0u) << report;
  EXPECT_EQ(report, StopReport(direct, 5));
  EXPECT_NE(report, StopReport(elsewhere, 5));
}

TEST(DosExit, PlaceIsDeterministicPerCallSite) {
  dos::Place here;
  dos::Place there;
  EXPECT_EQ(dos::PlaceOf(here), dos::PlaceOf(here));
  EXPECT_NE(dos::PlaceOf(here), dos::PlaceOf(there));
  EXPECT_EQ(dos::PlaceOf(here).size(), 9u);
}

TEST(DosExit, PlaceIsTheCallersLineInHex) {
  // The offset is the line of the call, not of the code that reports it.
  dos::Place here;
  // The subtraction points back to the declaration directly above, so nothing may be inserted
  // between the two.
  int line = __LINE__ - 1;
  char offset[8];
  std::snprintf(offset, sizeof offset, "%04X", line);
  EXPECT_EQ(dos::PlaceOf(here).substr(4), std::string(":") + offset);
  // Same file, same segment.
  EXPECT_EQ(dos::PlaceOf(here).substr(0, 4), dos::PlaceOf(dos::Place()).substr(0, 4));
}

}  // namespace
