/*
 * Assembles the picture file in memory, header first, then the encoded rows, then the palette, and
 * puts finished bytes on disk as a separate step.
 */
#include "pcx_writer.h"

#include <fstream>

#include "canvas.h"

namespace {

uint8_t Widen(uint8_t component) {
  // Expects 0..63, as the cast drops higher bits: 32 becomes 128 | 2 = 130.
  return static_cast<uint8_t>(component << 2 | component >> 4);
}

void PutWord(std::vector<uint8_t>& out, int at, int value) {
  // Low byte first, so 319 is stored as 63, 1.
  out[at] = static_cast<uint8_t>(value & 0xFF);
  out[at + 1] = static_cast<uint8_t>(value >> 8);
}

}  // namespace

std::vector<uint8_t> EncodeRows(const std::vector<uint8_t>& pixels) {
  std::vector<uint8_t> out;
  for (int y = 0; y < kHeight; ++y) {
    const uint8_t* row = pixels.data() + y * kWidth;
    int x = 0;
    while (x < kWidth) {
      int run = 1;
      while (x + run < kWidth && run < 63 && row[x + run] == row[x]) ++run;
      // A byte of 192 or more reads as a run count, so a lone pixel 250 must become 193, 250. The
      // count tops out at 192 + 63 = 255, so a row of 320 equal pixels takes five runs of 63 and
      // one of 5.
      if (run == 1 && row[x] < 192) {
        out.push_back(row[x]);
      } else {
        out.push_back(static_cast<uint8_t>(192 + run));
        out.push_back(row[x]);
      }
      x += run;
    }
  }
  return out;
}

std::vector<uint8_t> BuildPcx(const std::vector<uint8_t>& pixels, const Palette& palette) {
  std::vector<uint8_t> file(128, 0);
  file[0] = 10;  // manufacturer
  file[1] = 5;   // version 3.0 and later, with a 256-colour palette at the end
  file[2] = 1;   // run-length encoding
  file[3] = 8;   // bits per pixel and plane
  PutWord(file, 4, 0);
  PutWord(file, 6, 0);
  PutWord(file, 8, kWidth - 1);
  PutWord(file, 10, kHeight - 1);
  PutWord(file, 12, 300);  // resolution, dots per inch
  PutWord(file, 14, 300);
  for (int i = 0; i < 16; ++i)
    for (int c = 0; c < 3; ++c) file[16 + 3 * i + c] = Widen(palette[i][c]);
  file[65] = 1;  // colour planes
  PutWord(file, 66, kWidth);
  PutWord(file, 68, 1);  // palette type: colour
  std::vector<uint8_t> encoded = EncodeRows(pixels);
  file.insert(file.end(), encoded.begin(), encoded.end());
  // Must directly precede the palette: readers look for it 769 bytes before the end.
  file.push_back(12);
  for (const auto& entry : palette)
    for (uint8_t component : entry) file.push_back(Widen(component));
  return file;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}
