#include "resources/picture.h"

#include <algorithm>
#include <cstring>

#include "platform/dos.h"
#include "platform/vga.h"
#include "resources/resource_table.h"
#include "video/palette.h"

namespace {
constexpr uint32_t kFramePixels = vga::kFrameBytes;
}  // namespace

void DecodePicture(const uint8_t* data, uint32_t length, uint8_t* frame) {
  uint32_t in = 0, out = 0;
  while (out < kFramePixels && in < length) {
    uint8_t b = data[in++];
    if (b >= 192) {
      // A run: the low six bits count the pixels, the next byte is their
      // colour. A run byte that is the last byte read has no colour: the
      // data ends there.
      if (in >= length) break;
      uint8_t colour = data[in++];
      uint32_t n = std::min<uint32_t>(b - 192u, kFramePixels - out);
      std::memset(frame + out, colour, n);
      out += n;
    } else {
      frame[out++] = b;
    }
  }
}

bool LoadPicture(int16_t index, ScreenBuffer target, bool loadPalette) {
  if (!ResourceInTable(index)) return false;

  ResourcePlace place = OpenResource(index);
  int handle = place.handle;
  uint32_t start = place.start, end = place.end;

  if (loadPalette) {
    // The palette is the resource's last 768 bytes. A resource shorter than
    // that wraps the position past the end of the file, and the read comes
    // up short: code 100.
    dos::StopOnError(dos::Seek(handle, end - kPaletteBytes));
    uint8_t palette[kPaletteBytes];
    uint32_t got;
    dos::StopOnError(dos::Read(handle, palette, kPaletteBytes, got));
    if (got < kPaletteBytes) dos::RunError(dos::kDiskReadError);
    // 8-bit components to the DAC's 6 bits, the low two bits dropped; written
    // at once, without a retrace wait.
    for (int i = 0; i <= 255; i++) {
      SetDacEntry(static_cast<uint8_t>(i), palette[3 * i] >> 2, palette[3 * i + 1] >> 2,
                  palette[3 * i + 2] >> 2);
    }
  }

  dos::StopOnError(dos::Seek(handle, start + kPictureHeaderBytes));
  auto* block = static_cast<uint8_t*>(dos::GetMem(kPictureBlockBytes));
  // One read of up to 65535 bytes; fewer, where the file ends sooner, are
  // accepted. In the container the read goes on into what follows the entry,
  // which a well-formed picture never reaches.
  uint32_t got;
  dos::StopOnError(dos::Read(handle, block, kPictureBlockBytes, got));
  // Only the bytes read are decoded: the block may still hold an earlier
  // user's bytes beyond them.
  DecodePicture(block, got, FrameBytes(target));
  dos::FreeMem(block, kPictureBlockBytes);

  dos::StopOnError(dos::Close(handle));
  return true;
}
