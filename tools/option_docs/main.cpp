// option_docs man VERSION DATE DATADIR OUT | option_docs bash OUT
// Writes the manual page or the bash completion of the program's options.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "tools/option_docs/docs.h"

namespace {

int Write(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  out.close();
  if (!out) {
    std::fprintf(stderr, "option_docs: %s: %s\n", path.c_str(), std::strerror(errno));
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string kind = argc > 1 ? argv[1] : "";
  if (kind == "man" && argc == 6) return Write(argv[5], ManPage({argv[2], argv[3], argv[4]}));
  if (kind == "bash" && argc == 3) return Write(argv[2], BashCompletion());
  std::fprintf(stderr, "usage: option_docs man VERSION DATE DATADIR OUT | option_docs bash OUT\n");
  return 2;
}
