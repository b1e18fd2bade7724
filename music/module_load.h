// A module file from outside: read with a size limit, handed to libxmp only
// in a form that it loads and plays safely.
#pragma once

#include <xmp.h>

#include <cstdint>
#include <string>
#include <vector>

#include "music/mod_format.h"

// Reads the file whole; false when it cannot be read or is larger than the
// limit, which is found out without reading further than the limit.
bool ReadModuleFile(const std::string& path, std::vector<uint8_t>& bytes);

// Loads the module into the context; answers its channels, 0 (nothing
// loaded) when the player cannot play it.
int LoadModuleBytes(xmp_context context, const std::vector<uint8_t>& file);
