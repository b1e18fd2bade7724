#include "host/record/capture_files.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>

#include "platform/files.h"

namespace host {
namespace {

std::string Home() {
#ifdef _WIN32
  // The person's profile: a HOME in the environment is a POSIX shell's
  // (wine hands it on), not Windows'.
  return files::KnownFolder("HOME");
#else
  const char* home = std::getenv("HOME");
  return home && *home == '/' ? home : "";
#endif
}

// mkdir -p, answering whether it is a directory now.
bool MakeDirectory(const std::string& path) {
  for (size_t at = 1; at <= path.size(); at++) {
    if (at == path.size() || path[at] == '/') files::MakeDirectory(path.substr(0, at));
  }
  return files::Identify(path).directory && files::CanWriteInDirectory(path);
}

}  // namespace

std::string UserDirectory(const char* key) {
  // Windows has a folder of its own for each kind (its Known Folders).
  std::string known = files::KnownFolder(key);
#ifdef _WIN32
  // Nothing else: the XDG names in the environment are a POSIX session's.
  return known;
#else
  if (!known.empty()) return known;
  // The environment first: a session that sets it means it.
  const char* set = std::getenv(key);
  if (set && *set == '/') return set == Home() ? std::string() : std::string(set);
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string file = config && *config == '/' ? std::string(config) : Home() + "/.config";
  if (file.empty() || file == "/.config") return {};
  std::ifstream in(file + "/user-dirs.dirs");
  std::string found;
  for (std::string line; std::getline(in, line);) {
    // XDG_PICTURES_DIR="$HOME/Pictures": the shell's syntax, one quoted value.
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    std::string name = std::string(key) + "=";
    if (line.compare(start, name.size(), name) != 0) continue;
    std::string value = line.substr(start + name.size());
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r'))
      value.pop_back();
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') continue;
    value = value.substr(1, value.size() - 2);
    if (value.rfind("$HOME", 0) == 0 && (value.size() == 5 || value[5] == '/')) {
      if (Home().empty()) continue;
      value = Home() + value.substr(5);
    }
    // Only an absolute path; the last line that sets it counts.
    if (!value.empty() && value[0] == '/') found = value;
  }
  // A user directory set to $HOME itself means the kind is switched off.
  if (!found.empty() && found == Home()) return {};
  return found;
#endif
}

std::string CaptureDirectory(const std::string& chosen, const char* key, const char* fallback) {
  if (!chosen.empty()) {
    MakeDirectory(chosen);
    return chosen;
  }
  std::string user = UserDirectory(key);
  if (!user.empty() && MakeDirectory(user + "/quordemo")) return user + "/quordemo";
  if (!Home().empty()) {
    std::string dir = Home() + "/" + fallback + "/quordemo";
    if (MakeDirectory(dir)) return dir;
  }
  return ".";
}

std::vector<std::string> CreateNumbered(const std::string& dir,
                                        const std::vector<std::string>& endings,
                                        std::vector<FILE*>& files) {
  files.clear();
  for (int n = 1; n <= 9999; n++) {
    char stem[32];
    std::snprintf(stem, sizeof stem, "/quordemo-%04d", n);
    std::vector<std::string> paths;
    bool taken = false;
    for (const std::string& ending : endings) {
      std::string path = dir + stem + ending;
      int fd = files::OpenForWriting(path, files::Create::kOnlyNew);
      FILE* f = fd >= 0 ? files::Stream(fd) : nullptr;
      if (!f) {
        int saved = errno;
        // Undo this number's files made so far.
        for (size_t i = 0; i < files.size(); i++) {
          std::fclose(files[i]);
          files::Remove(paths[i]);
        }
        files.clear();
        if (saved != EEXIST) {
          errno = saved;
          return {};
        }
        taken = true;
        break;
      }
      files.push_back(f);
      paths.push_back(path);
    }
    if (!taken) return paths;
  }
  errno = EEXIST;
  return {};
}

}  // namespace host
