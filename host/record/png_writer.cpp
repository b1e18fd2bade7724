/*
 * Encodes 8-bit pictures as PNG through libpng into a stdio stream. A mode 13h frame is first
 * turned into RGB, then goes to a newly made file and on to WritePng, which does the encoding.
 * WritePng owns the stream it is given and closes it on success and failure alike, so a caller
 * must not use or close it afterwards.
 */
#include "host/record/png_writer.h"

#include <png.h>

#include <cstdio>
#include <vector>

#include "host/render/frame_rgb.h"
#include "platform/host.h"

namespace host {

namespace {
// The caller tells a failure in its own one line; libpng's own words stay out.
[[noreturn]] void Failed(png_structp png, png_const_charp) {
  // libpng requires that an error handler never returns; this jump lands at the setjmp in
  // WritePng, which then takes its clean-up branch.
  png_longjmp(png, 1);
}
void Warned(png_structp, png_const_charp) {}
}  // namespace

bool WritePng(FILE* f, const PngPicture& picture) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Failed, Warned);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // The null tests come first because png_jmpbuf needs a valid png. Every later libpng error comes
  // back here too.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_compression_level(png, 1);
  bool indexed = picture.palette != nullptr;
  png_set_IHDR(png, info, picture.width, picture.height, 8,
               indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color colours[256];
  if (indexed) {
    for (int i = 0; i < 256; i++) {
      colours[i] = {picture.palette[i * 3], picture.palette[i * 3 + 1], picture.palette[i * 3 + 2]};
    }
    png_set_PLTE(png, info, colours, 256);
  }
  // A pixel aspect of 5:6 is stored as 6 across and 5 down.
  if (picture.aspectWidth != picture.aspectHeight) {
    // pHYs counts pixels per unit: a narrow pixel has more of them across.
    png_set_pHYs(png, info, static_cast<png_uint_32>(picture.aspectHeight),
                 static_cast<png_uint_32>(picture.aspectWidth), PNG_RESOLUTION_UNKNOWN);
  }
  png_write_info(png, info);
  // Rows are packed without padding: 320 pixels take 960 bytes as RGB, 320 as indices.
  size_t rowBytes = static_cast<size_t>(picture.width) * (indexed ? 1 : 3);
  for (int y = 0; y < picture.height; y++) png_write_row(png, picture.pixels + y * rowBytes);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Closing flushes what stdio still holds, so a full disk may show only here.
  return std::fclose(f) == 0;
}

bool WriteRgbPng(const std::string& path, const uint8_t* rgb, int width, int height) {
  FILE* f = pc::CreateOutputFile(path);
  if (!f) return false;
  return WritePng(f, {width, height, rgb, nullptr, 1, 1});
}

bool WriteFramePng(const std::string& path, const uint8_t* frame, const uint8_t* dac) {
  std::vector<uint8_t> rgb(render::kFramePixels * 3);
  render::FrameToRgb(frame, dac, rgb.data());
  return WriteRgbPng(path, rgb.data(), render::kFrameWidth, render::kFrameHeight);
}

}  // namespace host
