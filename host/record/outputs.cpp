#include "host/record/outputs.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>

#include "platform/files.h"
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
    std::string target;
    if (!files::ReadLink(at, target) || target.empty()) return at;
    size_t slash = at.rfind('/');
    at = target[0] == '/' || slash == std::string::npos ? target : at.substr(0, slash + 1) + target;
  }
  return at;
}

// Opens `path` for writing without cutting it: made new when it is not
// there (through a link to it, at the link's target), noted in Created.
// Null with errno set.
FILE* OpenUncut(const std::string& path, bool& regular) {
  const std::string target = FollowLinks(path);
  bool made = true;
  int fd = files::OpenForWriting(target, files::Create::kOnlyNew);
  if (fd < 0 && errno == EEXIST) {
    made = false;
    fd = files::OpenForWriting(target, files::Create::kNever);
  }
  if (fd < 0) return nullptr;
  if (made) Created.push_back(target);
  regular = files::IsRegular(fd);
  // The open did not wait (a FIFO without a reader fails, ENXIO); writes do.
  return files::Stream(fd);
}

// mkdir -p, through a link to a directory not made yet too.
bool MakeDirectories(const std::string& named) {
  const std::string path = FollowLinks(named);
  for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1)) {
    if (!files::MakeDirectory(path.substr(0, at)) && errno != EEXIST) return false;
  }
  if (!files::MakeDirectory(path) && errno != EEXIST) return false;
  files::Identity id = files::Identify(path);
  if (!id.exists) return false;
  if (!id.directory) {
    errno = ENOTDIR;
    return false;
  }
  return files::CanWriteInDirectory(path);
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

// The path made absolute, for names of files to be made in directories that
// are not there yet. Taken and given as UTF-8 (a plain string would be read
// in Windows' ANSI code page): bytes that are no UTF-8 stay as they are.
std::string Normal(const std::string& path) {
  try {
    std::error_code error;
    std::u8string normal = std::filesystem::absolute(std::u8string(path.begin(), path.end()), error)
                               .lexically_normal()
                               .u8string();
    return error ? path : std::string(normal.begin(), normal.end());
  } catch (const std::exception&) {
    return path;
  }
}

// The file an output writes, as the file system knows it: one that is there
// by its device and inode; one to be made by its directory's and its name,
// so that two ways to one directory (a link to it, "..") come to one place.
struct Place {
  bool exists = false, haveDir = false;
  files::Identity id;  // of the file, or of its directory
  std::string name;    // the name in its directory, or the whole path without one
};

Place PlaceOf(const std::string& path) {
  Place p;
  const std::string target = FollowLinks(path);
  if ((p.id = files::Identify(target)).exists) {
    p.exists = true;
  } else if ((p.id = files::Identify(DirOf(target))).exists) {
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
  if (a.exists || b.exists) {
    return a.exists && b.exists && a.id.regular && files::SameFile(a.id, b.id);
  }
  if (a.haveDir != b.haveDir || a.name != b.name) return false;
  return !a.haveDir || files::SameFile(a.id, b.id);
}

// An output would overwrite an input when it is that file, or when it has
// the input's name but for case in the input's directory: the input's
// case-blind lookup could find it next time.
bool NamesAnInput(const std::string& named, const std::vector<std::string>& inputs) {
  const std::string out = FollowLinks(named);
  files::Identity o = files::Identify(out), outDir = files::Identify(DirOf(out));
  for (const std::string& in : inputs) {
    if (files::SameFile(o, files::Identify(in))) return true;
    if (outDir.exists && LowerBase(out) == LowerBase(in) &&
        files::SameFile(outDir, files::Identify(DirOf(in)))) {
      return true;
    }
  }
  return false;
}

}  // namespace

bool PrepareOutputs(const HostOptions& o, const std::vector<std::string>& showInputs) {
  const std::string* paths[] = {&o.traceFile,       &o.frameLogFile, &o.recordAudioFile,
                                &o.recordVideoFile, &o.dumpTextFile, &o.recordFramesDir};
  // The key script was read at the start, but a run that wrote over it
  // would lose it as surely as the module.
  std::vector<std::string> inputs = showInputs;
  if (!o.keysFile.empty()) inputs.push_back(o.keysFile);
  for (const std::string* path : paths) {
    if (!path->empty() && NamesAnInput(*path, inputs)) {
      CannotWrite(*path, "it is one of the program's inputs");
      return false;
    }
  }
  for (size_t i = 0; i < std::size(paths); i++) {
    for (size_t j = i + 1; j < std::size(paths); j++) {
      if (paths[i]->empty() || paths[j]->empty()) continue;
      if (SamePlace(PlaceOf(*paths[i]), PlaceOf(*paths[j]))) {
        CannotWrite(*paths[j], "it is named for two outputs");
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
  if (p.regular && !files::CutToNothing(fileno(p.stream))) {
    int saved = errno;
    std::fclose(p.stream);
    errno = saved;
    return nullptr;
  }
  return p.stream;
}

void CommitOutputs() {
  for (auto& [path, p] : Prepared) {
    if (p.regular && !files::CutToNothing(fileno(p.stream))) {
      pc::OutputFailed(path.c_str(), std::strerror(errno));
    }
    p.regular = false;
  }
  Created.clear();
}

void DiscardOutputs() {
  for (auto& [path, p] : Prepared) std::fclose(p.stream);
  Prepared.clear();
  for (const std::string& path : Created) files::Remove(path);
  Created.clear();
}

}  // namespace host
