// PNG pictures of what the viewer sees: the 320x200 frame through the DAC,
// RGB pictures, and indexed ones with their palette.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace host {

// What one PNG holds: RGB rows (3 bytes a pixel), or indices into a palette
// of 256 RGB entries. A pixel aspect (width : height of one pixel) other
// than 1:1 goes into a pHYs chunk, so that viewers show the picture right.
struct PngPicture {
  int width = 0, height = 0;
  const uint8_t* pixels = nullptr;
  const uint8_t* palette = nullptr;  // 768 bytes for an indexed picture
  int aspectWidth = 1, aspectHeight = 1;
};

// Writes into an open file and closes it. Answers false when it could not
// be written whole.
bool WritePng(FILE* file, const PngPicture& picture);

// Writes an 8-bit RGB picture. Answers false when the file cannot be written.
bool WriteRgbPng(const std::string& path, const uint8_t* rgb, int width, int height);
// The mode 13h frame through the colour registers.
bool WriteFramePng(const std::string& path, const uint8_t* frame, const uint8_t* dac);

}  // namespace host
