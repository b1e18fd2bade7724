// Writes a 320x200 picture of 256 colours as a version 5 PCX file: the 128-byte header, the
// run-length-encoded rows, the marker 12 and the 768-byte palette.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

using Palette = std::array<std::array<uint8_t, 3>, 256>;  // 6-bit VGA components

// The encoded pixel bytes alone: every row separately, runs of up to 63 pixels; single pixels
// below 192 stand as they are, any other single pixel is written as a run of one.
std::vector<uint8_t> EncodeRows(const std::vector<uint8_t>& pixels);

// The whole file. Palette components are stored as 8-bit values whose top six bits are the VGA
// component, the low two bits copying its top two so that 63 becomes 255 in ordinary viewers.
std::vector<uint8_t> BuildPcx(const std::vector<uint8_t>& pixels, const Palette& palette);

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
