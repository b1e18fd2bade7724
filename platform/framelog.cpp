/*
 * Writes one line per retrace, with checksums of the visible memory and the colour registers, to a
 * log that Open starts and Close ends.
 */
#include "platform/framelog.h"

#include <zlib.h>

#include <cinttypes>
#include <cstdio>

#include "platform/bios.h"
#include "platform/vga.h"

namespace framelog {
namespace {
FILE* Log = nullptr;
}

void Open(const std::string& file) {
  // If the file cannot be opened, Log stays null and Retrace returns without writing.
  Log = std::fopen(file.c_str(), "w");
}

void Close() {
  if (Log) std::fclose(Log);
  Log = nullptr;
}

void Retrace(uint32_t n, int mode, int64_t t) {
  if (!Log) return;
  bool graphics = mode == bios::kGraphicsMode;
  uLong frame = crc32(0, graphics ? vga::FrameMemory() : vga::TextMemory(),
                      graphics ? vga::kFrameBytes : vga::kTextBytes);
  uLong dac = crc32(0, vga::DacRegisters(), 768);
  std::fprintf(Log, "%u %s %08lx %08lx %" PRId64 "\n", n, graphics ? "13" : "03", frame, dac, t);
}

}  // namespace framelog
