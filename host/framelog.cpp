#include "host/framelog.h"

#include <zlib.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>

namespace framelog {
namespace {
FILE* Log = nullptr;
int WriteError = 0;  // errno of the first write that failed
}  // namespace

bool Open(const std::string& file) {
  Log = std::fopen(file.c_str(), "w");
  WriteError = 0;
  return Log != nullptr;
}

bool Close() {
  if (!Log) return true;
  bool whole = !std::ferror(Log);
  if (std::fclose(Log) != 0) whole = false;
  if (WriteError) errno = WriteError;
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
                   frame, dac, snap.time) < 0 &&
      !WriteError)
    WriteError = errno;
}

}  // namespace framelog
