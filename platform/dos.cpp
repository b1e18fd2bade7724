/*
 * Gives the program DOS-like services on top of the files module: small handles for open files, a
 * fixed memory pool addressed by segments, and one way to end. Opening resolves the name first,
 * without regard to case and then through the data directories, and puts the descriptor into a
 * table whose index gives the handle. File calls answer a code, which StopOnError can turn into a
 * run-time error. RunError prints its report and goes on to Halt, which runs the exit hooks once
 * and throws ProgramEnd. The tables, the pool's block list and the ending flag are shared state
 * that ResetForTest puts back.
 */
#include "platform/dos.h"

#include <strings.h>
#include <zlib.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/host.h"
#include "platform/trace.h"
#include "platform/vga.h"

namespace dos {
namespace {

// ---- Files.
constexpr int kMaxHandles = 15;  // DOS FILES= default less the five standard handles
constexpr int kFirstHandle = 5;  // 0..4 are the standard handles (stdin .. stdprn)
// Descriptor by slot, -1 for a free one; zero would not do, as it is a valid descriptor. Slot 0 is
// handle 5.
std::array<int, kMaxHandles> Handles = [] {
  std::array<int, kMaxHandles> h{};
  h.fill(-1);
  return h;
}();

int CodeOfErrno(int err) {
  switch (err) {
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kPathNotFound;
    case EMFILE:
    case ENFILE:
      return kTooManyFiles;
    case EBADF:
      return kInvalidHandle;
    case EIO:
      return kDiskReadError;
    default:
      return kAccessDenied;
  }
}

// Takes over fd in either case: with the table full it is closed here, so the caller has nothing
// to clean up.
int TakeHandle(int fd, int& handle) {
  for (int i = 0; i < kMaxHandles; i++) {
    if (Handles[i] < 0) {
      Handles[i] = fd;
      handle = i + kFirstHandle;
      return 0;
    }
  }
  files::Close(fd);
  return kTooManyFiles;
}

// Answers -1 both for a number outside the table and for a slot that is not open, so callers need
// one test only.
int FdOf(int handle) {
  int i = handle - kFirstHandle;
  if (i < 0 || i >= kMaxHandles) return -1;
  return Handles[i];
}

// Only regular files are files here (a directory, a FIFO or a device is
// refused as DOS refuses what it cannot open as a file); the open never waits.
int TakeOpened(int fd, int& handle) {
  // An errno of 0 marks something that did open but is of a refused kind, and so has no system
  // error to translate.
  if (fd < 0) return errno == 0 ? kAccessDenied : CodeOfErrno(errno);
  return TakeHandle(fd, handle);
}

int OpenPath(const std::string& path, int& handle) {
  return TakeOpened(files::OpenForReading(path), handle);
}

// ---- Memory pool.
constexpr uint32_t kParagraph = 16;
constexpr uint16_t kPoolSegment = 0x1000;  // where the heap starts in the PC's memory
// The pool plus a 64 KiB tail, so that any offset within a pool segment stays
// in our own memory, as a 16-bit offset does on the PC.
alignas(16) uint8_t Pool[kPoolSize + 65536];
struct Block {
  uint32_t start, size;
};
// Blocks never overlap, and GetMem and MaxAvail find free space as the gaps between neighbours, so
// the order must be kept.
std::vector<Block> Used;  // sorted by start

// Up to the next whole paragraph: 17 gives 32 / 16 * 16 = 32, while 16 stays 16.
uint32_t Round(uint32_t size) {
  return (size + kParagraph - 1) / kParagraph * kParagraph;
}

// ---- Exit hooks.
std::vector<ExitHook> Hooks;
volatile std::sig_atomic_t Termination = 0;
// Set once by Halt; from then on there is no second report, no second run of the hooks and no stop
// for a termination request.
bool Ending = false;

void RunHooks() {
  while (!Hooks.empty()) {
    // The hook leaves the list before it is called, so it cannot run twice, and one it registers
    // itself runs next.
    ExitHook hook = Hooks.back();
    Hooks.pop_back();
    hook();
  }
}

}  // namespace

namespace {

std::vector<std::string> DataDirs;
std::vector<std::string> Missing;

bool IsBareName(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos;
}

// The file `name` names, matched without regard to case in its directory;
// empty when there is none.
std::string FindCaseless(const std::string& name) {
  // The exact name wins, even where other names differ from it only in case.
  if (files::Exists(name)) return name;
  std::string dir = ".", base = name;
  size_t slash = name.rfind('/');
  if (slash != std::string::npos) {
    dir = slash == 0 ? "/" : name.substr(0, slash);
    base = name.substr(slash + 1);
  }
  std::vector<std::string> names;
  if (!files::ListDirectory(dir, names)) return {};
  for (const std::string& n : names) {
    if (strcasecmp(n.c_str(), base.c_str()) == 0) {
      return (slash == std::string::npos ? std::string() : name.substr(0, slash + 1)) + n;
    }
  }
  return {};
}

}  // namespace

std::string ResolveName(const std::string& name) {
  std::string found = FindCaseless(name);
  if (!found.empty()) return found;
  if (IsBareName(name)) {
    for (const std::string& dir : DataDirs) {
      found = FindCaseless(dir + "/" + name);
      if (!found.empty()) return found;
    }
  }
  // Found nowhere: the name goes back unchanged, so that the open that follows reports the error.
  return name;
}

void SetDataDirectories(const std::vector<std::string>& directories) {
  DataDirs = directories;
}

const std::vector<std::string>& DataDirectories() {
  return DataDirs;
}

std::vector<std::string> DataDirectoriesOf(const std::string& programPath,
                                           const std::string& installedDir) {
  std::vector<std::string> dirs;
  // Keeps the order of search and drops empty and repeated entries; the comparison is by text, so
  // two spellings of one directory both stay.
  auto add = [&dirs](const std::string& dir) {
    if (dir.empty()) return;
    for (const std::string& d : dirs) {
      if (d == dir) return;
    }
    dirs.push_back(dir);
  };
  size_t slash = programPath.rfind('/');
  if (slash != std::string::npos) {
    std::string own = slash == 0 ? "/" : programPath.substr(0, slash);
    add(own);
    // bin/quordemo and share/quordemo/ under one prefix.
    size_t up = own.rfind('/');
    // For /usr/bin/quordemo this adds /usr/share/quordemo. A directory without a slash, such as
    // "bin", has no parent to cut to and adds nothing.
    if (up != std::string::npos) add(own.substr(0, up) + "/share/quordemo");
  }
  add(installedDir);
  return dirs;
}

const std::vector<std::string>& MissingNames() {
  return Missing;
}

int OpenFile(const std::string& name, int& handle) {
  std::string path = ResolveName(name);
  int code = name.empty() ? kFileNotFound : OpenPath(path, handle);
  if (code == 0) {
    // The trace tells where a name was found when that is not the name itself.
    trace::Event("open " + name + " ok" + (path == name ? "" : " " + path));
  } else {
    trace::Event("open " + name + " " + std::to_string(code));
    bool known = false;
    for (const std::string& m : Missing) known = known || m == name;
    // Only a bare name that was not found is noted; a file that exists but cannot be opened is not
    // missing.
    if (code == kFileNotFound && IsBareName(name) && !known) Missing.push_back(name);
  }
  return code;
}

namespace {
// Resource tests point the program file at a fixture container.
std::string ProgramFileForTest;
}  // namespace

void SetProgramFileForTest(const std::string& path) {
  ProgramFileForTest = path;
}

int OpenSelf(int& handle) {
  int code = ProgramFileForTest.empty() ? TakeOpened(files::OpenProgram(), handle)
                                        : OpenPath(ProgramFileForTest, handle);
  trace::Event(std::string("open <self> ") + (code == 0 ? "ok" : std::to_string(code)));
  return code;
}

int FileSize(int handle, uint32_t& size) {
  int fd = FdOf(handle);
  if (fd < 0) return kInvalidHandle;
  uint64_t bytes = 0;
  if (!files::Size(fd, bytes)) return CodeOfErrno(errno);
  // A size beyond 32 bits is held at the largest value instead of wrapping to a small one.
  size = bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(bytes);
  return 0;
}

int Seek(int handle, uint32_t position) {
  int fd = FdOf(handle);
  if (fd < 0) return kInvalidHandle;
  if (!files::Seek(fd, position)) return CodeOfErrno(errno);
  return 0;
}

int Read(int handle, void* buffer, uint32_t count, uint32_t& got) {
  got = 0;
  int fd = FdOf(handle);
  if (fd < 0) return kInvalidHandle;
  auto* p = static_cast<uint8_t*>(buffer);
  // One system read may bring less than was asked for, so this goes on until the count is reached
  // or the file ends. The end of the file still answers 0: a caller that needs all the bytes must
  // compare got with count.
  while (got < count) {
    long n = files::Read(fd, p + got, count - got);
    if (n < 0) return CodeOfErrno(errno);
    if (n == 0) break;
    got += static_cast<uint32_t>(n);
  }
  return 0;
}

int Close(int handle) {
  int i = handle - kFirstHandle;
  if (i < 0 || i >= kMaxHandles || Handles[i] < 0) return kInvalidHandle;
  int fd = Handles[i];
  // The slot is freed before the close is tried, so the handle is gone even when closing reports
  // an error.
  Handles[i] = -1;
  if (files::Close(fd) != 0) return CodeOfErrno(errno);
  return 0;
}

void* GetMem(uint32_t size, Place where) {
  // A request for 0 bytes still takes one paragraph, so every block has a start of its own for
  // FreeMem to find.
  uint32_t need = Round(size == 0 ? 1 : size);
  uint32_t at = 0;
  size_t slot = 0;
  // Each round looks at the gap before block `slot`, the last round at the space up to the pool's
  // end. With blocks at 0 (32 bytes) and 64 (16 bytes), a request for 32 finds no gap at 0, then
  // moves to 32, where 64 - 32 is enough; inserting at index 1 keeps the list sorted.
  for (; slot <= Used.size(); slot++) {
    uint32_t end = slot < Used.size() ? Used[slot].start : kPoolSize;
    if (end >= at && end - at >= need) break;
    if (slot < Used.size()) at = Used[slot].start + Used[slot].size;
  }
  if (slot > Used.size()) RunError(kHeapOverflow, where);
  Used.insert(Used.begin() + static_cast<long>(slot), Block{at, need});
  trace::Event("alloc " + std::to_string(size));
  return Pool + at;
}

void FreeMem(void* block, uint32_t size) {
  uint32_t start = static_cast<uint32_t>(static_cast<uint8_t*>(block) - Pool);
  for (size_t i = 0; i < Used.size(); i++) {
    // The block is known by its exact start alone; size goes only into the trace, and the length
    // freed is the one recorded.
    if (Used[i].start == start) {
      Used.erase(Used.begin() + static_cast<long>(i));
      trace::Event("free " + std::to_string(size));
      return;
    }
  }
  // Giving back a block that was never taken is the run-time library's
  // "invalid pointer operation".
  RunError(kInvalidPointer);
}

uint32_t MaxAvail() {
  uint32_t best = 0, at = 0;
  for (size_t i = 0; i <= Used.size(); i++) {
    uint32_t end = i < Used.size() ? Used[i].start : kPoolSize;
    if (end - at > best) best = end - at;
    if (i < Used.size()) at = Used[i].start + Used[i].size;
  }
  return best;
}

uint32_t MemAvail() {
  uint32_t used = 0;
  // Counts rounded sizes, so a block of 1 byte lowers the total by 16.
  for (const Block& b : Used) used += b.size;
  return kPoolSize - used;
}

uint16_t SegmentOf(const void* block) {
  auto* p = static_cast<const uint8_t*>(block);
  if (p == vga::FrameMemory()) return vga::kVideoSegment;
  if (p == vga::TextMemory()) return vga::kTextSegment;
  // A block 32 bytes into the pool gets segment 0x1002. An address inside a paragraph loses its
  // remainder.
  return static_cast<uint16_t>(kPoolSegment + (p - Pool) / kParagraph);
}

uint8_t* SegmentBase(uint16_t segment) {
  if (segment == vga::kVideoSegment) return vga::FrameMemory();
  if (segment == vga::kTextSegment) return vga::TextMemory();
  // The subtraction wraps at 16 bits, so one test covers both sides: 0x0FFF becomes paragraph
  // 0xFFFF, far past the pool, and answers null.
  uint32_t paragraph = static_cast<uint16_t>(segment - kPoolSegment);
  if (paragraph * kParagraph >= kPoolSize) return nullptr;
  return Pool + paragraph * kParagraph;
}

void AddExitHook(ExitHook hook) {
  Hooks.push_back(hook);
}

std::string PlaceOf(Place where) {
  // Segment: the source module's name folded to 16 bits; offset: the line.
  const char* file = where.file;
  const char* base = std::strrchr(file, '/');
  base = base ? base + 1 : file;
  // Only the base name is hashed, so the directory of the build does not change the printed place.
  uint32_t crc = crc32(0, reinterpret_cast<const Bytef*>(base), std::strlen(base));
  char text[16];
  std::snprintf(text, sizeof text, "%04X:%04X", (crc ^ (crc >> 16)) & 0xFFFF, where.line & 0xFFFF);
  return text;
}

void RunError(int code, Place where) {
  // An error raised by an exit hook is not reported again, but its code still goes to Halt.
  if (!Ending) {
    console::WriteRaw("Runtime error " + std::to_string(code) + " at " + PlaceOf(where) + ".");
    console::WriteRaw("\r\n");
  }
  Halt(code);
}

void StopOnError(int code, Place where) {
  if (code != 0) RunError(code, where);
}

void Halt(int code) {
  if (!Ending) {
    // Set before the hooks run: a hook that calls Halt goes straight to the throw instead of
    // starting them again. The throw leaves RunHooks too, so hooks still waiting are then not run.
    Ending = true;
    RunHooks();
    trace::Event("exit " + std::to_string(code));
  }
  throw ProgramEnd{code};
}

void RequestTermination() {
  Termination = 1;
}
bool TerminationRequested() {
  return Termination != 0;
}
void CheckTermination() {
  // Ignored once the program is ending, so that a wait inside an exit hook does not cut the hook
  // short.
  if (Termination && !Ending) Halt(255);
}

void ResetForTest() {
  for (int i = 0; i < kMaxHandles; i++) {
    if (Handles[i] >= 0) files::Close(Handles[i]);
    Handles[i] = -1;
  }
  Used.clear();
  // Hooks are dropped without being run.
  Hooks.clear();
  Termination = 0;
  Ending = false;
  ProgramFileForTest.clear();
  DataDirs.clear();
  Missing.clear();
}

}  // namespace dos
