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
// Where a resource lies: an open DOS handle of the file that holds it (the
// program file when packed, the loose file otherwise) and its bytes
// [start, end) in that file.
struct ResourcePlace {
  int handle;
  uint32_t start, end;
};
// Opens the file of resource `index`, which the table must hold. An entry of
// the container that ends before it starts or beyond the file stops with
// code 100, as the short read of the whole entry would; a failing file
// operation stops the program. The caller closes the handle.
ResourcePlace OpenResource(int16_t index);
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
