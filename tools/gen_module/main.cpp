// gen_module: writes the show's music, a 4-channel Protracker module whose instruments are all
// synthesised here and whose patterns come from the score in score.cpp.
//
// Usage: gen_module OUTPUT

#include <cstdio>
#include <exception>
#include <fstream>
#include <string>

#include "mod_writer.h"
#include "score.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gen_module OUTPUT\n");
    return 1;
  }
  std::vector<uint8_t> file;
  std::string error;
  try {
    file = BuildModule(ComposeModule(), error);
  } catch (const std::exception& e) {
    error = e.what();
  }
  if (file.empty()) {
    std::fprintf(stderr, "gen_module: %s\n", error.c_str());
    return 1;
  }
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  if (!out) {
    std::fprintf(stderr, "gen_module: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
