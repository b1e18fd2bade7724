// PNG pictures of what the viewer sees: the 320x200 frame through the DAC.
#pragma once

#include <cstdint>
#include <string>

namespace host {

// Writes an 8-bit RGB picture. Answers false when the file cannot be written.
bool WriteRgbPng(const std::string& path, const uint8_t* rgb, int width, int height);
// The mode 13h frame through the colour registers.
bool WriteFramePng(const std::string& path, const uint8_t* frame, const uint8_t* dac);

}  // namespace host
