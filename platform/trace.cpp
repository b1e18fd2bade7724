/*
 * Writes events, stamped with the retrace count, to one optional file; with none open, events are
 * dropped and Close succeeds.
 */
#include "platform/trace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/host.h"
#include "platform/retrace.h"

namespace trace {
namespace {
FILE* File = nullptr;
std::string Path;

void Failed() {
  // Comes before fclose, which could change errno.
  pc::OutputFailed(Path.c_str(), std::strerror(errno));
  std::fclose(File);
  File = nullptr;
}
}  // namespace

void Event(const std::string& text) {
  if (!File) return;
  // Line by line: whatever ends the run, the file ends with a whole line.
  if (std::fprintf(File, "%u %s\n", retrace::Count(), text.c_str()) < 0) Failed();
}

bool Open(const std::string& file) {
  File = pc::CreateOutputFile(file);
  if (!File) return false;
  Path = file;
  // Line buffering writes at each newline, so a failure can show in Event rather than at Close.
  setvbuf(File, nullptr, _IOLBF, 0);
  return true;
}

bool Close() {
  if (!File) return true;
  if (std::fflush(File) != 0) {
    Failed();
    return false;
  }
  bool whole = std::fclose(File) == 0;
  if (!whole) pc::OutputFailed(Path.c_str(), std::strerror(errno));
  File = nullptr;
  return whole;
}

}  // namespace trace
