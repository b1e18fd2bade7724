// A directory of its own for a fuzz target's files, made on first use, the
// current directory from then on, and removed when the target ends.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace fuzz {

inline const std::string& WorkDirectory() {
  // Kept to the very end, for the removal at exit.
  static const std::string* dir = [] {
    char name[] = "/tmp/quorfuzz.XXXXXX";
    if (!mkdtemp(name) || chdir(name) != 0) std::abort();
    auto* made = new std::string(name);
    std::atexit([] { std::filesystem::remove_all(WorkDirectory()); });
    return made;
  }();
  return *dir;
}

// Writes the bytes as `name` in the work directory; answers its path.
inline std::string WriteFile(const std::string& name, const uint8_t* data, size_t size) {
  std::string path = WorkDirectory() + "/" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0) std::abort();
  return path;
}

}  // namespace fuzz
