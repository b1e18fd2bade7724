// The title picture: a 320x200 PCX with its 256-colour palette.
#pragma once

#include <cstdint>

#include "video/screen.h"

constexpr uint32_t kPictureHeaderBytes = 128;
constexpr uint32_t kPaletteBytes = vga::kDacBytes;  // 256 colours of three bytes
// The encoded pixels are fetched with one read into a block of this size.
constexpr uint32_t kPictureBlockBytes = 65535;

// Decodes resource `index` into `target`; with `loadPalette` also sets the 256
// colour registers from its palette first. False only for an index the table
// does not hold; a failing file operation stops the program.
bool LoadPicture(int16_t index, ScreenBuffer target, bool loadPalette);

// The run-length decoding of the pixels: `length` encoded bytes into the
// 64000-byte `frame`, runs going on across row ends, cut at the frame's end.
// Stops where the input ends; the rest of the frame keeps what it held.
void DecodePicture(const uint8_t* data, uint32_t length, uint8_t* frame);
