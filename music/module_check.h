// What libxmp 4.5 takes on trust in a MOD file, checked and mended before it
// plays one of ours. A module that cannot be mended is one the player cannot
// play: no music, and the show goes on.
#pragma once

#include <xmp.h>

#include <cstdint>
#include <vector>

// Mends the header of a 31-instrument module in place: a finetune byte with
// its top bit set becomes its low nibble, the only part libxmp keeps of it.
void MendModuleHeader(std::vector<uint8_t>& file);

// Whether libxmp reads the bytes with one of its two MOD loaders (Protracker
// and compatibles, Startrekker), found out without letting any other of its
// loaders look at them.
bool ReadAsMod(const std::vector<uint8_t>& file);

// Mends what libxmp loaded and answers whether it can play it safely:
// - a sample whose data lies past the end of the file has none; its loop
//   goes, so no effect writes into the data that is not there;
// - a tone portamento is refused where it may run on a channel that has an
//   instrument but has had no note yet, wherever the song's jumps, breaks
//   and loops may lead.
bool MendLoadedModule(xmp_module& mod);
