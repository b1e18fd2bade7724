// Writes the resource container: the program, the resources in order
// (index 1 first), the directory of 51 little-endian offsets and the
// signature. The offsets are absolute positions in the result, so the
// program part must not change size afterwards. The packer and the tests
// that need a packed program both build it here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "resources/resource_table.h"

// The tail for `offsets`: entry 0 is where resource 1 starts, entry i where
// resource i ends; entries not given are 0.
inline std::string ContainerTail(const std::vector<uint32_t>& offsets) {
  std::string tail;
  tail.reserve(kContainerTailBytes);
  for (int i = 0; i <= kMaxResources; i++) {
    uint32_t v = static_cast<size_t>(i) < offsets.size() ? offsets[static_cast<size_t>(i)] : 0;
    for (int b = 0; b < 4; b++) tail += static_cast<char>(v >> (8 * b) & 0xFF);
  }
  tail += static_cast<char>(kSignatureLength);
  tail.append(kContainerSignature, kSignatureLength);
  return tail;
}

// `program`, then `resources`, then the tail that points at them. The caller
// keeps to kMaxResources resources of at most kMaxResourceBytes each and a
// result under 4 GiB.
inline std::string PackContainer(const std::string& program,
                                 const std::vector<std::string>& resources) {
  std::string image = program;
  std::vector<uint32_t> offsets = {static_cast<uint32_t>(image.size())};
  for (const std::string& r : resources) {
    image += r;
    offsets.push_back(static_cast<uint32_t>(image.size()));
  }
  return image + ContainerTail(offsets);
}
