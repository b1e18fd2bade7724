#include "host/record/framelog.h"

#include <zlib.h>

#include <cerrno>
#include <cinttypes>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "host/record/outputs.h"
#include "platform/files.h"

namespace framelog {
namespace {

// About a second of retraces: a reader of the file sees the run go on, and
// the program makes one write a second instead of seventy.
constexpr int kLinesHeld = 70;
// Room for them, each well under 64 bytes.
constexpr size_t kHeldBytes = 8192;
constexpr size_t kLineBytes = 64;

FILE* Log = nullptr;
std::string Path;
// The lines not yet written; a signal handler may write them out, so the
// count of whole lines' bytes changes only once a line is complete, and not
// while the program itself is writing.
char Held[kHeldBytes];
volatile sig_atomic_t HeldBytes = 0;
volatile sig_atomic_t Fd = -1;
volatile sig_atomic_t Writing = 0;
int HeldLines = 0;

void Failed() {
  Fd = -1;
  pc::OutputFailed(Path.c_str(), std::strerror(errno));
  std::fclose(Log);
  Log = nullptr;
}

// Writes all of bytes to fd; answers false (errno set) when it cannot.
bool WriteAll(int fd, const char* bytes, size_t size) {
  while (size > 0) {
    long n = files::Write(fd, bytes, size);
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

bool Open(const std::string& file) {
  Close();
  Log = host::OpenOutput(file);
  if (!Log) return false;
  Path = file;
  // The lines are held here and written whole, never through the stream's
  // own buffer: whatever ends the run, the file ends with a whole line.
  std::fflush(Log);
  HeldBytes = 0;
  HeldLines = 0;
  Fd = fileno(Log);
  return true;
}

void Flush() {
  if (!Log || HeldBytes == 0) return;
  Writing = 1;
  bool written = WriteAll(fileno(Log), Held, static_cast<size_t>(HeldBytes));
  HeldBytes = 0;
  HeldLines = 0;
  Writing = 0;
  if (!written) Failed();
}

void FlushFromSignal() {
  int fd = Fd;
  if (fd < 0 || Writing || HeldBytes == 0) return;
  int saved = errno;
  Writing = 1;
  if (WriteAll(fd, Held, static_cast<size_t>(HeldBytes))) HeldBytes = 0;
  Writing = 0;
  errno = saved;
}

bool Close() {
  if (!Log) return true;
  Flush();
  if (!Log) return false;
  Fd = -1;
  bool whole = std::fclose(Log) == 0;
  if (!whole) pc::OutputFailed(Path.c_str(), std::strerror(errno));
  Log = nullptr;
  return whole;
}

void Retrace(const pc::Snapshot& snap) {
  if (!Log) return;
  bool graphics = snap.mode == pc::kGraphicsMode;
  uLong frame =
      crc32(0, graphics ? snap.frame : snap.text, graphics ? pc::kFrameBytes : pc::kTextPageBytes);
  uLong dac = crc32(0, snap.dac, pc::kDacBytes);
  if (static_cast<size_t>(HeldBytes) + kLineBytes > kHeldBytes) Flush();
  if (!Log) return;
  int n = std::snprintf(Held + HeldBytes, kLineBytes, "%u %s %08lx %08lx %" PRId64 "\n",
                        snap.retrace, graphics ? "13" : "03", frame, dac, snap.time);
  if (n <= 0 || static_cast<size_t>(n) >= kLineBytes) {
    errno = EOVERFLOW;
    Failed();
    return;
  }
  HeldBytes = HeldBytes + n;
  if (++HeldLines >= kLinesHeld) Flush();
}

}  // namespace framelog
