// quorpack <executable> <resource>... -o <output>
//
// Writes the executable followed by the resources in the given order (index 1
// first), the directory of 51 little-endian offsets and the signature, and
// makes the output executable. The offsets are absolute positions in the
// output, so the executable part must not change size afterwards.
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "resources/resource_table.h"

namespace {

void Usage() {
  std::fprintf(stderr, "usage: quorpack <executable> <resource>... -o <output>\n");
}

bool ReadWhole(const std::string& path, std::vector<char>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

void PutLittleEndian(std::vector<char>& out, uint32_t v) {
  for (int i = 0; i < 4; i++) out.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> inputs;
  std::string output;
  for (int i = 1; i < argc; i++) {
    std::string arg = argv[i];
    if (arg == "-o") {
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
  size_t resources = inputs.size() - 1;
  if (resources > static_cast<size_t>(kMaxResources)) {
    std::fprintf(stderr, "quorpack: %zu resources; the container holds at most %d\n", resources,
                 kMaxResources);
    return 1;
  }

  std::vector<char> image;
  if (!ReadWhole(inputs[0], image)) {
    std::fprintf(stderr, "quorpack: cannot read %s\n", inputs[0].c_str());
    return 1;
  }
  uint32_t offsets[kMaxResources + 1] = {};
  offsets[0] = static_cast<uint32_t>(image.size());
  for (size_t i = 1; i <= resources; i++) {
    std::vector<char> bytes;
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
    image.insert(image.end(), bytes.begin(), bytes.end());
    offsets[i] = static_cast<uint32_t>(image.size());
  }
  if (image.size() + kContainerTailBytes > UINT32_MAX) {
    std::fprintf(stderr, "quorpack: the output would exceed 4 GiB\n");
    return 1;
  }
  for (uint32_t offset : offsets) PutLittleEndian(image, offset);
  image.push_back(static_cast<char>(kSignatureLength));
  image.insert(image.end(), kContainerSignature, kContainerSignature + kSignatureLength);

  // Written beside the output and renamed into place, so that a failed run
  // leaves no half-written program behind.
  std::string partial = output + ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out.write(image.data(), static_cast<std::streamsize>(image.size()));
    out.close();
    if (!out) {
      std::fprintf(stderr, "quorpack: cannot write %s\n", partial.c_str());
      std::remove(partial.c_str());
      return 1;
    }
  }
  if (chmod(partial.c_str(), 0755) != 0 || std::rename(partial.c_str(), output.c_str()) != 0) {
    std::fprintf(stderr, "quorpack: cannot write %s\n", output.c_str());
    std::remove(partial.c_str());
    return 1;
  }
  return 0;
}
