// textshot PAGE OUT [RETRACE]: draws a 4000-byte text page (as --dump-text
// writes it) in the power-on colours of text mode, without the cursor, with
// blinking characters as the VGA shows them at that retrace (default 0, when
// they are shown), and writes the 720x400 picture as raw RGBA bytes, rows top
// to bottom.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/render/text_render.h"
#include "platform/bios.h"

namespace {

bool Fail(const char* file, const char* why) {
  std::fprintf(stderr, "textshot: %s: %s\n", file, why);
  return false;
}

bool ReadPage(const char* file, uint8_t* page) {
  FILE* f = std::fopen(file, "rb");
  if (!f) return Fail(file, std::strerror(errno));
  size_t got = std::fread(page, 1, render::kTextPageBytes, f);
  bool more = std::fgetc(f) != EOF;
  std::fclose(f);
  if (got != static_cast<size_t>(render::kTextPageBytes) || more)
    return Fail(file, "not a text page of 4000 bytes");
  return true;
}

bool Write(const char* file, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(file, "wb");
  if (!f) return Fail(file, std::strerror(errno));
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = std::fclose(f) == 0 && ok;
  return ok || Fail(file, "cannot write the picture");
}

}  // namespace

int main(int argc, char** argv) {
  unsigned long retrace = 0;
  char* end = nullptr;
  if (argc == 4) retrace = std::strtoul(argv[3], &end, 10);
  if ((argc != 3 && argc != 4) || (argc == 4 && (*argv[3] == 0 || *end != 0))) {
    std::fprintf(stderr, "usage: textshot PAGE OUT [RETRACE]\n");
    return 2;
  }
  uint8_t page[render::kTextPageBytes];
  if (!ReadPage(argv[1], page)) return 1;
  uint8_t dac[768];
  bios::DefaultPalette(bios::kTextMode, dac);
  std::vector<uint8_t> rgba(render::kTextPictureBytes);
  render::RenderText({page, dac, static_cast<uint32_t>(retrace), {}}, rgba.data());
  return Write(argv[2], rgba) ? 0 : 1;
}
