// quorpack <executable> <resource>... -o <output>
//
// Writes the executable with the resources appended in the given order
// (container.h) and makes the output executable.
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "resources/resource_table.h"
#include "tools/packer/container.h"

namespace {

void Usage() {
  std::fprintf(stderr, "usage: quorpack <executable> <resource>... -o <output>\n");
}

// Replaces bytes with the whole file. An empty file counts as read; as a resource it gets equal
// start and end offsets.
bool ReadWhole(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> inputs;
  std::string output;
  for (int i = 1; i < argc; i++) {
    std::string arg = argv[i];
    if (arg == "-o") {
      // A second -o is refused, as is one with nothing after it. Wrong usage exits with 2, a
      // failed run with 1.
      if (i + 1 >= argc || !output.empty()) {
        Usage();
        return 2;
      }
      output = argv[++i];
    } else {
      inputs.push_back(arg);
    }
  }
  if (inputs.empty() || output.empty()) {
    Usage();
    return 2;
  }
  // The first input is the program, so inputs[i] is resource i, and the count may be 0.
  size_t resources = inputs.size() - 1;
  if (resources > static_cast<size_t>(kMaxResources)) {
    std::fprintf(stderr, "quorpack: %zu resources; the container holds at most %d\n", resources,
                 kMaxResources);
    return 1;
  }

  std::string program;
  if (!ReadWhole(inputs[0], program)) {
    std::fprintf(stderr, "quorpack: cannot read %s\n", inputs[0].c_str());
    return 1;
  }
  std::vector<std::string> contents;
  // Summed in 64 bits with the tail included, so the 4 GiB check below sees the full size of the
  // result.
  uint64_t total = program.size() + kContainerTailBytes;
  for (size_t i = 1; i <= resources; i++) {
    std::string bytes;
    if (!ReadWhole(inputs[i], bytes)) {
      std::fprintf(stderr, "quorpack: cannot read %s\n", inputs[i].c_str());
      return 1;
    }
    // The reader fetches a resource with one 16-bit read request.
    if (bytes.size() > kMaxResourceBytes) {
      std::fprintf(stderr, "quorpack: %s has %zu bytes; a resource holds at most %u\n",
                   inputs[i].c_str(), bytes.size(), kMaxResourceBytes);
      return 1;
    }
    total += bytes.size();
    contents.push_back(std::move(bytes));
  }
  // Must come before PackContainer, which cuts its offsets to 32 bits: past the limit they would
  // wrap and point to the wrong place.
  if (total > UINT32_MAX) {
    std::fprintf(stderr, "quorpack: the output would exceed 4 GiB\n");
    return 1;
  }
  std::string image = PackContainer(program, contents);

  // Written beside the output and renamed into place, so that a failed run
  // leaves no half-written program behind.
  std::string partial = output + ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out.write(image.data(), static_cast<std::streamsize>(image.size()));
    // Closing pushes out the buffered bytes, so the one test after it covers a failed open, write
    // or close, such as on a full disk.
    out.close();
    if (!out) {
      std::fprintf(stderr, "quorpack: cannot write %s\n", partial.c_str());
      std::remove(partial.c_str());
      return 1;
    }
  }
  // The mode is set before the rename, so the new program is executable as soon as it has its
  // final name. Until then an older output stays as it was.
  if (chmod(partial.c_str(), 0755) != 0 || std::rename(partial.c_str(), output.c_str()) != 0) {
    std::fprintf(stderr, "quorpack: cannot write %s\n", output.c_str());
    std::remove(partial.c_str());
    return 1;
  }
  return 0;
}
