/*
 * Helpers for an ffmpeg run that need no process calls: one takes the end of its message file, the
 * other keeps a path from being read as an option.
 */
#include "host/record/ffmpeg_child.h"

#include <cstdint>

#include "platform/files.h"

namespace host {

std::string LastLines(const std::string& path, int lines) {
  int fd = files::OpenForReading(path);
  if (fd < 0) return {};
  constexpr uint64_t kTail = 4096;
  uint64_t size = 0;
  if (!files::Size(fd, size)) size = 0;
  std::string text;
  // A 10000-byte file is read from 5904 on, a short one from its start.
  if (files::Seek(fd, size > kTail ? size - kTail : 0)) {
    char buffer[kTail];
    for (long n; text.size() < kTail && (n = files::Read(fd, buffer, kTail - text.size())) > 0;)
      text.append(buffer, static_cast<size_t>(n));
  }
  files::Close(fd);
  // Whole lines only: the first may have been cut by the seek.
  if (size > kTail) text.erase(0, text.find('\n') + 1);
  std::vector<std::string> all;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    // Empty lines are dropped and do not count towards `lines`.
    if (end > at) all.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  std::string tail;
  // With 5 lines found and 2 wanted this starts at index 3; the comparison keeps the unsigned
  // subtraction from wrapping.
  for (size_t i = all.size() > static_cast<size_t>(lines) ? all.size() - lines : 0; i < all.size();
       i++)
    tail += all[i] + "\n";
  return tail;
}

std::string FfmpegPathArgument(const std::string& path) {
  return !path.empty() && path[0] == '-' ? "./" + path : path;
}

}  // namespace host
