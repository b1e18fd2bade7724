// The table of the show's resources, the container appended to the program
// file, and the loose-file alternative.
#pragma once

#include <cstdint>
#include <string>

constexpr int16_t kMaxResources = 50;

struct ResourceTableRecord {
  std::string names[kMaxResources + 1];  // index 1..50, at most 12 characters each
  int16_t count;
  bool packed;
  uint32_t offsets[kMaxResources + 1];
};

extern ResourceTableRecord ResourceTable;

void ProbeContainer();
bool LoadResource(int16_t index, uint8_t* destination, uint32_t capacity);
bool FileExists(const std::string& name);
// Names are kept as DOS texts of at most 12 characters.
void SetResourceName(int16_t index, const std::string& name);
