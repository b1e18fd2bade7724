// The table of the show's resources, the container appended to the program
// file, and the loose-file alternative.
#pragma once

#include <cstdint>
#include <string>

constexpr int16_t kMaxResources = 50;
constexpr size_t kMaxNameLength = 12;

// The container's tail: a directory of 51 little-endian 32-bit offsets, then
// the signature's length byte and its 53 characters. The packer writes what
// the reader expects from these same constants.
constexpr char kContainerSignature[] = "* Packed with Quorlax Zembly v1.00 utility (C) 1996 *";
constexpr uint8_t kSignatureLength = sizeof kContainerSignature - 1;
static_assert(kSignatureLength == 53);
constexpr uint32_t kSignatureBytes = 1 + kSignatureLength;                   // 54
constexpr uint32_t kDirectoryBytes = 4 * (kMaxResources + 1);                // 204
constexpr uint32_t kContainerTailBytes = kDirectoryBytes + kSignatureBytes;  // 258
// One read request covers a whole resource: its length is a 16-bit quantity.
constexpr uint32_t kMaxResourceBytes = 65535;

struct ResourceTableRecord {
  std::string names[kMaxResources + 1];  // index 1..50, at most 12 characters each
  int16_t count;
  bool packed;
  uint32_t offsets[kMaxResources + 1];  // absolute positions in the program file
};

extern ResourceTableRecord ResourceTable;

// Resets count and names and looks for the container at the end of the
// program file; stops the program on a failing file operation.
void ProbeContainer();
// Reads resource `index` whole into `destination`, at most `capacity` bytes of
// it. False only for an index the table does not hold; a failing file
// operation stops the program.
bool LoadResource(int16_t index, uint8_t* destination, uint32_t capacity);
// True when a file of that name can be opened; never stops the program.
bool FileExists(const std::string& name);
// Names are kept as DOS texts of at most 12 characters.
void SetResourceName(int16_t index, const std::string& name);

// Whether the table holds resource `index` (the loaders' first test).
bool ResourceInTable(int16_t index);
