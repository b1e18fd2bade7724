// The DOS part of the emulated PC: file services with DOS error codes, the
// capped memory pool, segments, exit hooks, the run-time error report and
// program end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dos {

// The codes the show meets. The file services answer DOS error codes (2..6);
// the run-time library adds its own for what DOS does not report (100 up).
constexpr int kFileNotFound = 2;
constexpr int kPathNotFound = 3;
constexpr int kTooManyFiles = 4;
constexpr int kAccessDenied = 5;
constexpr int kInvalidHandle = 6;
constexpr int kDiskReadError = 100;         // a read that came up short
constexpr int kInvalidNumericFormat = 106;  // a number that does not parse
constexpr int kHeapOverflow = 203;          // no free block large enough
constexpr int kInvalidPointer = 204;        // a block given back that was never taken

// A place in the source, taken where a function with a `Place` default
// argument is called: the run-time error report prints it. Built on the
// compiler builtins (gcc and clang both have them; clang 14 with libstdc++ 12
// lacks std::source_location).
struct Place {
  constexpr Place(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE())
      : file(file), line(line) {}
  const char* file;
  unsigned line;
};

// ---- Files. Each call answers 0 or a DOS error code.
// Opens for reading. The name is DOS-style: when no file of exactly that name
// exists, a case-insensitive match in its directory is used.
int OpenFile(const std::string& name, int& handle);
// The program's own executable file.
int OpenSelf(int& handle);
// Tests: OpenSelf opens this file instead; an empty path restores the
// program's own file (ResetForTest does too).
void SetProgramFileForTest(const std::string& path);
int FileSize(int handle, uint32_t& size);
int Seek(int handle, uint32_t position);
// Reads up to `count` bytes; `got` is what arrived (short at end of file).
int Read(int handle, void* buffer, uint32_t count, uint32_t& got);
int Close(int handle);
// Resolves a DOS name to the path that would be opened (tests, the player).
// A bare name (no directory part) that the current directory does not hold
// is looked for in the data directories, in their order.
std::string ResolveName(const std::string& name);

// ---- Where a bare name is found when it is not in the current directory:
// an installed program keeps its data apart from where it is started.
void SetDataDirectories(const std::vector<std::string>& directories);
const std::vector<std::string>& DataDirectories();
// The directories of a program at `programPath`: its own directory, then
// ../share/quordemo beside it, then `installedDir`; each once.
std::vector<std::string> DataDirectoriesOf(const std::string& programPath,
                                           const std::string& installedDir);
// Bare names that were asked for and found nowhere, in order, each once.
const std::vector<std::string>& MissingNames();

// ---- Memory pool: 327,680 bytes, first fit, paragraph (16-byte) granules.
constexpr uint32_t kPoolSize = 327680;
// Takes a block or stops the program with code 203.
void* GetMem(uint32_t size, Place where = Place());
// Gives the block back; size as taken.
void FreeMem(void* block, uint32_t size);
// Largest free block and total free bytes (tests).
uint32_t MaxAvail();
uint32_t MemAvail();
// Segment of a paragraph-aligned pool block, and the memory behind a segment:
// 0xA000 video memory, 0xB800 text memory, pool segments. Each resolves to at
// least 65536 addressable bytes.
uint16_t SegmentOf(const void* block);
uint8_t* SegmentBase(uint16_t segment);

// ---- Program end.
using ExitHook = void (*)();
// Registered hooks run most recent first on every exit path.
void AddExitHook(ExitHook hook);
// The run-time error report: "Runtime error N at SSSS:OOOO." on the console,
// then the exit hooks, exit code N. The place is derived from the call site.
[[noreturn]] void RunError(int code, Place where = Place());
// The test after an operation that answers 0 or an error code: a failure
// stops with the run-time error report at the caller's place.
void StopOnError(int code, Place where = Place());
// Ends the program with an exit code after the exit hooks.
[[noreturn]] void Halt(int code);
// The place printed for a call site (SSSS:OOOO).
std::string PlaceOf(Place where);

// A termination request from outside (window closed, SIGTERM, SIGHUP): the
// program ends at its next wait with the hooks run, exit code 255. Safe from a
// signal handler.
void RequestTermination();
bool TerminationRequested();
// Acts on a pending termination request: ends the program.
void CheckTermination();

// Thrown by Halt to unwind to main, which exits with the code.
struct ProgramEnd {
  int code;
};

// Resets all DOS state (tests).
void ResetForTest();

}  // namespace dos
