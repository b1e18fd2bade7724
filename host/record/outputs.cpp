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

// Opens `path` for writing without cutting it: made new when it is not
// there, noted in Created. Null with errno set.
FILE* OpenUncut(const std::string& path, bool& regular) {
  const int flags = O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  bool made = true;
  int fd = open(path.c_str(), flags | O_CREAT | O_EXCL, 0666);
  if (fd < 0 && errno == EEXIST) {
    made = false;
    fd = open(path.c_str(), flags);
  }
  if (fd < 0) return nullptr;
  if (made) Created.push_back(path);
  struct stat st;
  regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  // The open did not wait (a FIFO without a reader fails, ENXIO); writes do.
  return pc::OutputStream(fd);
}

// mkdir -p.
bool MakeDirectories(const std::string& path) {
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

std::string Normal(const std::string& path) {
  std::error_code error;
  return std::filesystem::absolute(path, error).lexically_normal().string();
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// An output would overwrite an input when it is that file, or when it has
// the input's name but for case in the input's directory: the input's
// case-blind lookup could find it next time.
bool NamesAnInput(const std::string& out, const std::vector<std::string>& inputs) {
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

bool PrepareOutputs(const HostOptions& o, const std::vector<std::string>& inputs) {
  const std::string* files[] = {&o.traceFile,       &o.frameLogFile, &o.recordAudioFile,
                                &o.recordVideoFile, &o.dumpTextFile, &o.recordFramesDir};
  for (const std::string* path : files) {
    if (!path->empty() && NamesAnInput(*path, inputs)) {
      CannotWrite(*path, "it is one of the program's inputs");
      return false;
    }
  }
  // Two outputs into one file would each spoil the other (a device such as
  // /dev/null takes any number).
  for (size_t i = 0; i < std::size(files); i++) {
    for (size_t j = i + 1; j < std::size(files); j++) {
      if (files[i]->empty() || files[j]->empty()) continue;
      struct stat a, b;
      bool haveA = stat(files[i]->c_str(), &a) == 0, haveB = stat(files[j]->c_str(), &b) == 0;
      bool same = haveA && haveB ? SameFile(a, b) && S_ISREG(a.st_mode)
                                 : Normal(*files[i]) == Normal(*files[j]);
      if (same) {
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
