#include "host/record/framelog.h"

#ifdef QUOR_LIBDEFLATE
#include <libdeflate.h>
#else
#include <zlib.h>
#endif

#include <algorithm>
#include <cerrno>
#include <charconv>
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

// The CRC-32 of zlib and PNG. A frame a retrace: libdeflate's is three times
// zlib's speed where the build has it (the Linux program); the Windows
// program and the page keep zlib's.
uint32_t Crc32(const uint8_t* bytes, size_t size) {
#ifdef QUOR_LIBDEFLATE
  return libdeflate_crc32(0, bytes, size);
#else
  return static_cast<uint32_t>(crc32(0, bytes, static_cast<uInt>(size)));
#endif
}

// Eight lower-case hex digits: what printf's %08x gives, without its cost
// at every retrace.
char* Hex8(char* at, uint32_t v) {
  static constexpr char kDigits[] = "0123456789abcdef";
  for (int i = 7; i >= 0; i--, v >>= 4) at[i] = kDigits[v & 0xF];
  return at + 8;
}

// "<retrace> <mode> <frame_crc> <dac_crc> <t_us>\n" at `at`; null when it
// would not fit before `end`.
char* FormatLine(char* at, char* end, uint32_t retrace, bool graphics, uint32_t frame, uint32_t dac,
                 int64_t time) {
  // The fixed part: " 13 " (4), two CRCs and their spaces (18), the newline.
  constexpr ptrdiff_t kFixed = 4 + 18 + 1;
  auto r = std::to_chars(at, end, retrace);
  if (r.ec != std::errc() || end - r.ptr < kFixed) return nullptr;
  at = r.ptr;
  at = std::copy_n(graphics ? " 13 " : " 03 ", 4, at);
  at = Hex8(at, frame);
  *at++ = ' ';
  at = Hex8(at, dac);
  *at++ = ' ';
  r = std::to_chars(at, end - 1, time);
  if (r.ec != std::errc()) return nullptr;
  *r.ptr = '\n';
  return r.ptr + 1;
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
  const uint32_t frame =
      Crc32(graphics ? snap.frame : snap.text, graphics ? pc::kFrameBytes : pc::kTextPageBytes);
  const uint32_t dac = Crc32(snap.dac, pc::kDacBytes);
  if (static_cast<size_t>(HeldBytes) + kLineBytes > kHeldBytes) Flush();
  if (!Log) return;
  char* at = Held + HeldBytes;
  char* end = FormatLine(at, at + kLineBytes, snap.retrace, graphics, frame, dac, snap.time);
  if (!end) {
    errno = EOVERFLOW;
    Failed();
    return;
  }
  HeldBytes = HeldBytes + static_cast<sig_atomic_t>(end - at);
  if (++HeldLines >= kLinesHeld) Flush();
}

}  // namespace framelog
