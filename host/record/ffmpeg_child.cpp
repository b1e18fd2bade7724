#include "host/record/ffmpeg_child.h"

#include <cstdio>

namespace host {

std::string LastLines(const std::string& path, int lines) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return {};
  constexpr long kTail = 4096;
  std::fseek(f, 0, SEEK_END);
  long size = std::ftell(f);
  std::fseek(f, size > kTail ? size - kTail : 0, SEEK_SET);
  std::string text(static_cast<size_t>(size > kTail ? kTail : (size > 0 ? size : 0)), '\0');
  text.resize(std::fread(text.data(), 1, text.size(), f));
  std::fclose(f);
  // Whole lines only: the first may have been cut by the seek.
  if (size > kTail) text.erase(0, text.find('\n') + 1);
  std::vector<std::string> all;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    if (end > at) all.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  std::string tail;
  for (size_t i = all.size() > static_cast<size_t>(lines) ? all.size() - lines : 0; i < all.size();
       i++)
    tail += all[i] + "\n";
  return tail;
}

std::string FfmpegPathArgument(const std::string& path) {
  return !path.empty() && path[0] == '-' ? "./" + path : path;
}

}  // namespace host
