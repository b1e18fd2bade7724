#include "resources/resource_table.h"

#include "platform/dos.h"

ResourceTableRecord ResourceTable;

// Placeholder until the container lands.
void ProbeContainer() {
  ResourceTable.count = 0;
  for (auto& n : ResourceTable.names) n.clear();
  ResourceTable.packed = false;
}

bool LoadResource(int16_t index, uint8_t*, uint32_t) { return index <= ResourceTable.count; }

bool FileExists(const std::string& name) {
  int handle;
  if (dos::OpenFile(name, handle) != 0) return false;
  dos::Close(handle);
  return true;
}

void SetResourceName(int16_t index, const std::string& name) {
  ResourceTable.names[index] = name.substr(0, 12);
}
