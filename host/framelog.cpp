/*
 * Writes a line of text for each retrace: its number, the mode, CRC-32 checksums of the picture
 * and of the DAC, and the time. Nothing is logged until Open succeeds, and a failed write closes
 * the log, so later retraces are skipped.
 */
#include "host/framelog.h"

#include <zlib.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "host/outputs.h"

namespace framelog {
namespace {
FILE* Log = nullptr;
std::string Path;

void Failed() {
  // Reported before fclose, which may change errno.
  pc::OutputFailed(Path.c_str(), std::strerror(errno));
  std::fclose(Log);
  Log = nullptr;
}
}  // namespace

bool Open(const std::string& file) {
  Log = host::OpenOutput(file);
  if (!Log) return false;
  Path = file;
  // Line by line: whatever ends the run, the log ends with a whole line.
  setvbuf(Log, nullptr, _IOLBF, 0);
  return true;
}

bool Close() {
  if (!Log) return true;
  if (std::fflush(Log) != 0) {
    Failed();
    return false;
  }
  bool whole = std::fclose(Log) == 0;
  if (!whole) pc::OutputFailed(Path.c_str(), std::strerror(errno));
  // fclose gives up the stream even when it fails, so the pointer is dropped either way.
  Log = nullptr;
  return whole;
}

void Retrace(const pc::Snapshot& snap) {
  if (!Log) return;
  bool graphics = snap.mode == pc::kGraphicsMode;
  uLong frame =
      crc32(0, graphics ? snap.frame : snap.text, graphics ? pc::kFrameBytes : pc::kTextPageBytes);
  uLong dac = crc32(0, snap.dac, pc::kDacBytes);
  if (std::fprintf(Log, "%u %s %08lx %08lx %" PRId64 "\n", snap.retrace, graphics ? "13" : "03",
                   frame, dac, snap.time) < 0) {
    Failed();
  }
}

}  // namespace framelog
