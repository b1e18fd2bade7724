#include "resources/resource_table.h"

#include <algorithm>
#include <cstring>

#include "platform/dos.h"

ResourceTableRecord ResourceTable;

// Every file operation is tested where it returns, and the first failure
// stops the program with the run-time error report; each test is a call site
// of its own so that the report tells which operation failed.

void ProbeContainer() {
  ResourceTable.count = 0;
  for (auto& name : ResourceTable.names) name.clear();

  int handle;
  dos::StopOnError(dos::OpenSelf(handle));
  uint32_t size;
  dos::StopOnError(dos::FileSize(handle, size));
  // A file shorter than the signature wraps the position past its end, and
  // the read below comes up short: code 100, as DOS would give.
  dos::StopOnError(dos::Seek(handle, size - kSignatureBytes));
  uint8_t tail[kSignatureBytes];
  uint32_t got;
  dos::StopOnError(dos::Read(handle, tail, kSignatureBytes, got));
  if (got < kSignatureBytes) dos::RunError(dos::kDiskReadError);

  if (tail[0] == kSignatureLength &&
      std::memcmp(tail + 1, kContainerSignature, kSignatureLength) == 0) {
    dos::StopOnError(dos::Seek(handle, size - kContainerTailBytes));
    uint8_t directory[kDirectoryBytes];
    dos::StopOnError(dos::Read(handle, directory, kDirectoryBytes, got));
    if (got < kDirectoryBytes) dos::RunError(dos::kDiskReadError);
    for (int i = 0; i <= kMaxResources; i++) {
      const uint8_t* p = directory + 4 * i;
      ResourceTable.offsets[i] = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                 static_cast<uint32_t>(p[2]) << 16 |
                                 static_cast<uint32_t>(p[3]) << 24;
    }
    ResourceTable.packed = true;
  } else {
    ResourceTable.packed = false;
  }

  dos::StopOnError(dos::Close(handle));
}

bool ResourceInTable(int16_t index) {
  // Index 0 and below have no entry (offsets[index - 1] would not exist);
  // a count set above 50 does not make places beyond the table's 50.
  return index >= 1 && index <= ResourceTable.count && index <= kMaxResources;
}

ResourcePlace OpenResource(int16_t index) {
  ResourcePlace place{};
  if (ResourceTable.packed) {
    dos::StopOnError(dos::OpenSelf(place.handle));
    uint32_t fileSize;
    dos::StopOnError(dos::FileSize(place.handle, fileSize));
    place.start = ResourceTable.offsets[index - 1];
    place.end = ResourceTable.offsets[index];
    // A damaged directory: an entry whose end lies before its start has a
    // 32-bit size that reaches past the end of any program file, and an
    // entry that ends beyond the file cannot be read whole. Both stop with
    // code 100, the short read that reading the whole entry would give,
    // before a byte is stored, whatever the destination's capacity.
    if (place.end < place.start || place.end > fileSize) dos::RunError(dos::kDiskReadError);
  } else {
    dos::StopOnError(dos::OpenFile(ResourceTable.names[index], place.handle));
    dos::StopOnError(dos::FileSize(place.handle, place.end));
    place.start = 0;
  }
  return place;
}

bool LoadResource(int16_t index, uint8_t* destination, uint32_t capacity) {
  if (!ResourceInTable(index)) return false;

  ResourcePlace place = OpenResource(index);
  int handle = place.handle;
  uint32_t size = place.end - place.start;
  dos::StopOnError(dos::Seek(handle, place.start));

  // Never more than the destination holds: a larger resource gives its first
  // bytes and the rest is not read (the 1836-byte text into the 1834-byte
  // ScrollText leaves out its closing CR LF).
  uint32_t wanted = std::min(size, capacity);
  uint32_t got;
  dos::StopOnError(dos::Read(handle, destination, wanted, got));
  if (got < wanted) dos::RunError(dos::kDiskReadError);

  dos::StopOnError(dos::Close(handle));
  return true;
}

bool FileExists(const std::string& name) {
  int handle;
  if (dos::OpenFile(name, handle) != 0) return false;
  dos::Close(handle);
  return true;
}

void SetResourceName(int16_t index, const std::string& name) {
  if (index < 1 || index > kMaxResources) return;
  ResourceTable.names[index] = name.substr(0, kMaxNameLength);
}
