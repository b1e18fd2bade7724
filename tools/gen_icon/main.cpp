// gen_icon PICTURE SIZE OUT.png: the big Q of the title picture, with its
// sparkle, as a SIZE x SIZE RGB icon. The picture is a 320x200 PCX with its
// palette in the last 768 bytes, decoded the way the show decodes it.
// gen_icon PICTURE --source OUT.cpp SIZE...: the same icons as a C++ source of
// the window's (host/window/window_icon.h), one RGB table a size.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/record/png_writer.h"
#include "host/render/frame_rgb.h"
#include "resources/picture.h"

namespace {

constexpr int kWidth = 320, kHeight = 200;
// The square around the Q in the picture's pixels.
constexpr int kCropX = 5, kCropY = 17, kCropSize = 38;

int Fail(const std::string& file, const std::string& why) {
  std::fprintf(stderr, "gen_icon: %s: %s\n", file.c_str(), why.c_str());
  return 1;
}

// How much of source pixel `s` lies under output pixel `o` when `from`
// pixels are spread over `to`, in units of output pixels.
double Coverage(int o, int s, int from, int to) {
  double lo = static_cast<double>(o) * from / to, hi = static_cast<double>(o + 1) * from / to;
  double a = lo > s ? lo : s, b = hi < s + 1 ? hi : s + 1;
  return b > a ? (b - a) * to / from : 0.0;
}

// The icon of n x n pixels: every pixel the area-weighted mean of the
// source pixels under it (a box filter), so that each size is as sharp as it
// can be without aliasing.
std::vector<uint8_t> Icon(const std::vector<uint8_t>& frame, const uint8_t* palette, int n) {
  std::vector<uint8_t> rgb(static_cast<size_t>(n) * n * 3);
  for (int oy = 0; oy < n; oy++) {
    for (int ox = 0; ox < n; ox++) {
      double sum[3] = {0, 0, 0}, weight = 0;
      for (int sy = oy * kCropSize / n; sy <= (oy + 1) * kCropSize / n && sy < kCropSize; sy++) {
        double wy = Coverage(oy, sy, kCropSize, n);
        if (wy == 0) continue;
        for (int sx = ox * kCropSize / n; sx <= (ox + 1) * kCropSize / n && sx < kCropSize; sx++) {
          double w = wy * Coverage(ox, sx, kCropSize, n);
          if (w == 0) continue;
          uint8_t index = frame[(kCropY + sy) * kWidth + kCropX + sx];
          // The colour as the screen shows it: the DAC keeps six bits.
          for (int c = 0; c < 3; c++) sum[c] += w * render::Dac8(palette[index * 3 + c] >> 2);
          weight += w;
        }
      }
      for (int c = 0; c < 3; c++) {
        rgb[(static_cast<size_t>(oy) * n + ox) * 3 + c] =
            static_cast<uint8_t>(std::lround(sum[c] / weight));
      }
    }
  }
  return rgb;
}

bool ParseSize(const char* text, int& size) {
  char* end = nullptr;
  long n = std::strtol(text, &end, 10);
  if (*end != 0 || n < 1 || n > 1024) return false;
  size = static_cast<int>(n);
  return true;
}

// The icons as the window's source: a table of RGB bytes a size.
bool WriteSource(const std::string& out, const std::vector<uint8_t>& frame, const uint8_t* palette,
                 const std::vector<int>& sizes) {
  std::string text =
      "// Made by tools/gen_icon from the title picture at build time; not edited.\n"
      "#include \"host/window/window_icon.h\"\n\nnamespace host {\nnamespace {\n\n";
  std::string list;
  for (int n : sizes) {
    std::vector<uint8_t> rgb = Icon(frame, palette, n);
    std::string name = "kIcon" + std::to_string(n);
    text += "const uint8_t " + name + "[] = {";
    for (size_t i = 0; i < rgb.size(); i++) {
      text += (i % 24 ? " " : "\n    ") + std::to_string(rgb[i]) + ",";
    }
    text += "\n};\n\n";
    list += "    {" + std::to_string(n) + ", " + name + "},\n";
  }
  text += "const WindowIcon kIcons[] = {\n" + list +
          "};\n\n}  // namespace\n\nstd::span<const WindowIcon> WindowIcons() {\n"
          "  return kIcons;\n}\n\n}  // namespace host\n";
  std::ofstream f(out, std::ios::binary);
  f << text;
  f.close();
  return static_cast<bool>(f);
}

}  // namespace

int main(int argc, char** argv) {
  bool source = argc >= 5 && std::string(argv[2]) == "--source";
  if (argc != 4 && !source) {
    std::fprintf(
        stderr,
        "usage: gen_icon PICTURE SIZE OUT.png | gen_icon PICTURE --source OUT.cpp SIZE...\n");
    return 2;
  }
  const std::string in = argv[1], out = argv[3];
  std::vector<int> sizes;
  for (int i = source ? 4 : 2; i < (source ? argc : 3); i++) {
    int n = 0;
    if (!ParseSize(argv[i], n)) return Fail(argv[i], "not a size from 1 to 1024");
    sizes.push_back(n);
  }

  std::ifstream f(in, std::ios::binary);
  if (!f) return Fail(in, std::strerror(errno));
  std::vector<uint8_t> file((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (file.size() < kPictureHeaderBytes + kPaletteBytes) return Fail(in, "too short for a picture");
  std::vector<uint8_t> frame(kWidth * kHeight, 0);
  DecodePicture(file.data() + kPictureHeaderBytes,
                static_cast<uint32_t>(file.size() - kPictureHeaderBytes - kPaletteBytes),
                frame.data());
  const uint8_t* palette = file.data() + file.size() - kPaletteBytes;

  if (source) {
    if (!WriteSource(out, frame, palette, sizes)) return Fail(out, "cannot be written");
    return 0;
  }
  const int n = sizes[0];
  std::vector<uint8_t> rgb = Icon(frame, palette, n);
  if (!host::WriteRgbPng(out, rgb.data(), n, n)) return Fail(out, "cannot be written");
  return 0;
}
