#include "platform/trace.h"

#include <cerrno>
#include <cstdio>

#include "platform/retrace.h"

namespace trace {
namespace {
FILE* File = nullptr;
int WriteError = 0;  // errno of the first write that failed
}  // namespace

void Event(const std::string& text) {
  if (!File) return;
  if (std::fprintf(File, "%u %s\n", retrace::Count(), text.c_str()) < 0 && !WriteError)
    WriteError = errno;
}

bool Open(const std::string& file) {
  File = std::fopen(file.c_str(), "w");
  WriteError = 0;
  return File != nullptr;
}

bool Close() {
  if (!File) return true;
  bool whole = !std::ferror(File);
  if (std::fclose(File) != 0) whole = false;
  if (WriteError) errno = WriteError;
  File = nullptr;
  return whole;
}

}  // namespace trace
