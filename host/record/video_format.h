// The containers a video can be written in, by the file name's ending, and
// the encoders of each: .mp4 (H.264, AAC), .mkv (lossless: H.264 in RGB at
// qp 0, FLAC), .webm (VP9, Opus). The options encode quickly.
#pragma once

#include <strings.h>

#include <cstring>
#include <string>

namespace host {

struct VideoFormat {
  const char* extension;  // ".mp4"
  const char* pixels;     // the encoder's pixel format
  const char* video[16];  // encoder options, up to a null
  const char* audio[8];
  bool lossless;
};

inline constexpr VideoFormat kVideoFormats[] = {
    {".mp4",
     "yuv420p",
     {"-c:v", "libx264", "-preset", "ultrafast"},
     {"-c:a", "aac", "-b:a", "192k"},
     false},
    // The exact colours: RGB all the way, each frame pixel a block of them.
    {".mkv",
     "bgr24",
     {"-c:v", "libx264rgb", "-preset", "ultrafast", "-qp", "0"},
     {"-c:a", "flac"},
     true},
    {".webm",
     "yuv420p",
     // No frames held back for look-ahead: less memory, no slower.
     {"-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8", "-row-mt", "1",
      "-lag-in-frames", "0", "-b:v", "0", "-crf", "30"},
     {"-c:a", "libopus", "-b:a", "128k"},
     false},
};

// The video's picture is the frame with each pixel a block of scale x scale
// (2: 640x400, 4: 1280x800), with a sample aspect of 5:6 so that players
// show it at 4:3 as the monitor did.
inline constexpr int kDefaultVideoScale = 2;
inline constexpr bool IsVideoScale(int scale) {
  return scale == 2 || scale == 4;
}

// The format the name ends in (any case), or null.
inline const VideoFormat* VideoFormatFor(const std::string& path) {
  for (const VideoFormat& f : kVideoFormats) {
    size_t n = std::strlen(f.extension);
    if (path.size() > n && strcasecmp(path.c_str() + path.size() - n, f.extension) == 0) return &f;
  }
  return nullptr;
}

}  // namespace host
