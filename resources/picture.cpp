#include "resources/picture.h"

#include "resources/resource_table.h"

// Placeholder until the loader lands.
bool LoadPicture(int16_t index, ScreenBuffer, bool) { return index <= ResourceTable.count; }
