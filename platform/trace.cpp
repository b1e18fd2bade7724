#include "platform/trace.h"

#include <cstdio>

#include "platform/retrace.h"

namespace trace {
namespace {
FILE* File = nullptr;
}

void Event(const std::string& text) {
  if (!File) return;
  std::fprintf(File, "%u %s\n", retrace::Count(), text.c_str());
}

bool Open(const std::string& file) {
  File = std::fopen(file.c_str(), "w");
  return File != nullptr;
}

void Close() {
  if (File) std::fclose(File);
  File = nullptr;
}

}  // namespace trace
