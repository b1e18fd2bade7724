#include "host/record/outputs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>

#include "platform/host.h"

namespace host {
namespace {

// Streams made before the show, handed to whoever opens the path first. A
// file that was there is cut only then: a run that cannot start keeps it.
struct PreparedFile {
  FILE* stream;
  bool regular;  // cut when taken (a FIFO or a device is not)
};
std::map<std::string, PreparedFile> Prepared;
// The files this run brought into being, removed again if it cannot start.
std::vector<std::string> Created;

// Where a write to `path` lands: the end of the chain of symbolic links
// its last part starts, followed as open(2) would (at most 40 of them). A
// link whose target is not there yet names that target: every output is
// made through it, as the shell's ">" does.
std::string FollowLinks(const std::string& path) {
  std::string at = path;
  for (int hops = 0; hops < 40; hops++) {
    struct stat st;
    if (lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
    std::string target(static_cast<size_t>(st.st_size) + 1, '\0');
    ssize_t n = readlink(at.c_str(), target.data(), target.size());
    if (n <= 0 || static_cast<size_t>(n) >= target.size()) return at;
    target.resize(static_cast<size_t>(n));
    size_t slash = at.rfind('/');
    at = target[0] == '/' || slash == std::string::npos ? target : at.substr(0, slash + 1) + target;
  }
  return at;
}

// Opens `path` for writing without cutting it: made new when it is not
// there (through a link to it, at the link's target), noted in Created.
// Null with errno set.
FILE* OpenUncut(const std::string& path, bool& regular) {
  const int flags = O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  const std::string target = FollowLinks(path);
  bool made = true;
  int fd = open(target.c_str(), flags | O_CREAT | O_EXCL, 0666);
  if (fd < 0 && errno == EEXIST) {
    made = false;
    fd = open(target.c_str(), flags);
  }
  if (fd < 0) return nullptr;
  if (made) Created.push_back(target);
  struct stat st;
  regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  // The open did not wait (a FIFO without a reader fails, ENXIO); writes do.
  return pc::OutputStream(fd);
}

// mkdir -p, through a link to a directory not made yet too.
bool MakeDirectories(const std::string& named) {
  const std::string path = FollowLinks(named);
  for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1)) {
    if (mkdir(path.substr(0, at).c_str(), 0777) != 0 && errno != EEXIST) return false;
  }
  if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) return false;
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return false;
  if (!S_ISDIR(st.st_mode)) {
    errno = ENOTDIR;
    return false;
  }
  return access(path.c_str(), W_OK | X_OK) == 0;
}

std::string LowerBase(const std::string& path) {
  size_t slash = path.rfind('/');
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  for (char& c : base) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return base;
}

std::string DirOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Normal(const std::string& path) {
  std::error_code error;
  return std::filesystem::absolute(path, error).lexically_normal().string();
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The file an output writes, as the file system knows it: one that is there
// by its device and inode; one to be made by its directory's and its name,
// so that two ways to one directory (a link to it, "..") come to one place.
struct Place {
  bool exists = false, regular = false, haveDir = false;
  struct stat st {};
  std::string name;  // the name in its directory, or the whole path without one
};

Place PlaceOf(const std::string& path) {
  Place p;
  const std::string target = FollowLinks(path);
  if (stat(target.c_str(), &p.st) == 0) {
    p.exists = true;
    p.regular = S_ISREG(p.st.st_mode);
  } else if (stat(DirOf(target).c_str(), &p.st) == 0) {
    p.haveDir = true;
    p.name = BaseOf(target);
  } else {
    p.name = Normal(target);
  }
  return p;
}

// Two outputs into one file would each spoil the other (a device such as
// /dev/null takes any number).
bool SamePlace(const Place& a, const Place& b) {
  if (a.exists || b.exists) return a.exists && b.exists && a.regular && SameFile(a.st, b.st);
  if (a.haveDir != b.haveDir || a.name != b.name) return false;
  return !a.haveDir || SameFile(a.st, b.st);
}

// An output would overwrite an input when it is that file, or when it has
// the input's name but for case in the input's directory: the input's
// case-blind lookup could find it next time.
bool NamesAnInput(const std::string& named, const std::vector<std::string>& inputs) {
  const std::string out = FollowLinks(named);
  struct stat o, outDir;
  bool exists = stat(out.c_str(), &o) == 0;
  bool haveDir = stat(DirOf(out).c_str(), &outDir) == 0;
  for (const std::string& in : inputs) {
    struct stat i, inDir;
    if (exists && stat(in.c_str(), &i) == 0 && SameFile(o, i)) return true;
    if (haveDir && LowerBase(out) == LowerBase(in) && stat(DirOf(in).c_str(), &inDir) == 0 &&
        SameFile(outDir, inDir)) {
      return true;
    }
  }
  return false;
}

}  // namespace

void CannotWrite(const std::string& path, const std::string& reason) {
  std::fprintf(stderr, "quordemo: cannot write %s: %s\n", path.c_str(), reason.c_str());
}

bool PrepareOutputs(const HostOptions& o, const std::vector<std::string>& showInputs) {
  const std::string* files[] = {&o.traceFile,       &o.frameLogFile, &o.recordAudioFile,
                                &o.recordVideoFile, &o.dumpTextFile, &o.recordFramesDir};
  // The key script was read at the start, but a run that wrote over it
  // would lose it as surely as the module.
  std::vector<std::string> inputs = showInputs;
  if (!o.keysFile.empty()) inputs.push_back(o.keysFile);
  for (const std::string* path : files) {
    if (!path->empty() && NamesAnInput(*path, inputs)) {
      CannotWrite(*path, "it is one of the program's inputs");
      return false;
    }
  }
  for (size_t i = 0; i < std::size(files); i++) {
    for (size_t j = i + 1; j < std::size(files); j++) {
      if (files[i]->empty() || files[j]->empty()) continue;
      if (SamePlace(PlaceOf(*files[i]), PlaceOf(*files[j]))) {
        CannotWrite(*files[j], "it is named for two outputs");
        return false;
      }
    }
  }
  if (!o.recordFramesDir.empty() && !MakeDirectories(o.recordFramesDir)) {
    CannotWrite(o.recordFramesDir, std::strerror(errno));
    return false;
  }
  // The trace and the text dump are the machine's own; it makes them.
  for (const std::string* path : {&o.frameLogFile, &o.recordAudioFile, &o.recordVideoFile}) {
    if (path->empty() || Prepared.count(*path)) continue;
    bool regular = false;
    FILE* f = OpenUncut(*path, regular);
    if (!f) {
      CannotWrite(*path, std::strerror(errno));
      DiscardOutputs();
      return false;
    }
    Prepared[*path] = {f, regular};
  }
  return true;
}

FILE* OpenOutput(const std::string& path) {
  auto it = Prepared.find(path);
  if (it == Prepared.end()) return pc::CreateOutputFile(path);
  PreparedFile p = it->second;
  Prepared.erase(it);
  if (p.regular && ftruncate(fileno(p.stream), 0) != 0) {
    int saved = errno;
    std::fclose(p.stream);
    errno = saved;
    return nullptr;
  }
  return p.stream;
}

void CommitOutputs() {
  for (auto& [path, p] : Prepared) {
    if (p.regular && ftruncate(fileno(p.stream), 0) != 0) {
      pc::OutputFailed(path.c_str(), std::strerror(errno));
    }
    p.regular = false;
  }
  Created.clear();
}

void DiscardOutputs() {
  for (auto& [path, p] : Prepared) std::fclose(p.stream);
  Prepared.clear();
  for (const std::string& path : Created) unlink(path.c_str());
  Created.clear();
}

}  // namespace host
