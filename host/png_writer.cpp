/*
 * Encodes RGB pixels as PNG files through libpng, with a palette frame first expanded to RGB, and
 * turns a failure at any stage into a plain false.
 */
#include "host/png_writer.h"

#include <png.h>

#include <cstdio>
#include <vector>

#include "host/render/frame_rgb.h"
#include "platform/host.h"

namespace host {

namespace {
// The caller tells a failure in its own one line; libpng's own words stay out.
[[noreturn]] void Failed(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}
void Warned(png_structp, png_const_charp) {}
}  // namespace

bool WriteRgbPng(const std::string& path, const uint8_t* rgb, int width, int height) {
  FILE* f = pc::CreateOutputFile(path);
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Failed, Warned);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // An error in any libpng call below jumps back here with setjmp now nonzero, so this one branch
  // cleans up for all of them.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_compression_level(png, 1);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // The cast comes first so that the offset is computed in size_t, not int: row 2 of a 320-wide
  // picture starts at byte 1920.
  for (int y = 0; y < height; y++) png_write_row(png, rgb + static_cast<size_t>(y) * width * 3);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Buffered bytes may be written out only now, so a full disk can first show here.
  return std::fclose(f) == 0;
}

bool WriteFramePng(const std::string& path, const uint8_t* frame, const uint8_t* dac) {
  std::vector<uint8_t> rgb(render::kFramePixels * 3);
  render::FrameToRgb(frame, dac, rgb.data());
  return WriteRgbPng(path, rgb.data(), render::kFrameWidth, render::kFrameHeight);
}

}  // namespace host
