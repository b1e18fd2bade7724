#include "host/framelog.h"

#include <zlib.h>

#include <cinttypes>
#include <cstdio>

namespace framelog {
namespace {
FILE* Log = nullptr;
}

bool Open(const std::string& file) {
  Log = std::fopen(file.c_str(), "w");
  return Log != nullptr;
}

void Close() {
  if (Log) std::fclose(Log);
  Log = nullptr;
}

void Retrace(const pc::Snapshot& snap) {
  if (!Log) return;
  bool graphics = snap.mode == pc::kGraphicsMode;
  uLong frame =
      crc32(0, graphics ? snap.frame : snap.text, graphics ? pc::kFrameBytes : pc::kTextPageBytes);
  uLong dac = crc32(0, snap.dac, pc::kDacBytes);
  std::fprintf(Log, "%u %s %08lx %08lx %" PRId64 "\n", snap.retrace, graphics ? "13" : "03", frame,
               dac, snap.time);
}

}  // namespace framelog
