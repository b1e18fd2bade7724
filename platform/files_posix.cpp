/*
 * Carries out the file calls with POSIX functions, handing plain descriptors to the caller, who
 * closes them. Opens are made without waiting, and the descriptor is then switched back so that
 * later reads and writes do wait. Failures leave errno for the caller to read, so clean-up calls
 * that could change it are followed by putting it back. ReplaceWhole builds on this: it fills a
 * new file beside the old one and renames it into place.
 */
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>

#include "platform/files.h"

namespace files {
namespace {

constexpr int kNoWait = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

// Only the open must not wait.
void WaitFromNowOn(int fd) {
  // Clears this one flag and keeps the others the descriptor has.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
}

}  // namespace

int OpenForReading(const std::string& path, bool pipes) {
  // Without O_NONBLOCK the open of a FIFO waits for a writer that may never come.
  int fd = open(path.c_str(), O_RDONLY | kNoWait);
  if (fd < 0) return -1;
  struct stat st;
  // The kind is asked of the open descriptor, not of the path, so the answer holds for the very
  // file that will be read.
  if (fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || (pipes && S_ISFIFO(st.st_mode)))) {
    close(fd);
    // Set after close, which may change errno itself; 0 tells the caller that the kind was
    // refused.
    errno = 0;
    return -1;
  }
  WaitFromNowOn(fd);
  return fd;
}

int OpenProgram() {
  // The link itself, not the path it names: the file that runs, even if
  // another has been put at its path since.
  return OpenForReading("/proc/self/exe");
}

std::string ProgramPath() {
  char path[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return {};
  // readlink writes no terminating zero, so the length has to come from its answer.
  return std::string(path, static_cast<size_t>(n));
}

bool ProgramArguments(int argc, char** argv, std::vector<std::string>& args, int&) {
  // The system's bytes as they are: a name is bytes here, whatever they say.
  args.assign(argv, argv + argc);
  return true;
}

bool Print(FILE* stream, const char* format, ...) {
  va_list list;
  va_start(list, format);
  int n = std::vfprintf(stream, format, list);
  va_end(list);
  return n >= 0;
}

int OpenForWriting(const std::string& path, Create how) {
  int flags = O_WRONLY | kNoWait;
  if (how == Create::kOrCut) flags |= O_CREAT | O_TRUNC;
  if (how == Create::kOnlyNew) flags |= O_CREAT | O_EXCL;
  // A FIFO without a reader fails at once (ENXIO).
  int fd = open(path.c_str(), flags, 0666);
  if (fd >= 0) WaitFromNowOn(fd);
  return fd;
}

FILE* Stream(int fd) {
  FILE* f = fdopen(fd, "wb");
  if (!f) {
    // The descriptor belongs to this call even on failure; errno is kept across the close so that
    // the reason from fdopen survives.
    int saved = errno;
    close(fd);
    errno = saved;
  }
  return f;
}

long Read(int fd, void* buffer, size_t bytes) {
  for (;;) {
    ssize_t n = read(fd, buffer, bytes);
    // A call interrupted before it moved any bytes is repeated; a short count is handed back as it
    // is.
    if (n >= 0 || errno != EINTR) return static_cast<long>(n);
  }
}

long Write(int fd, const void* buffer, size_t bytes) {
  for (;;) {
    ssize_t n = write(fd, buffer, bytes);
    if (n >= 0 || errno != EINTR) return static_cast<long>(n);
  }
}

bool Size(int fd, uint64_t& size) {
  struct stat st;
  if (fstat(fd, &st) != 0) return false;
  size = st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0;
  return true;
}

bool Seek(int fd, uint64_t position) {
  return lseek(fd, static_cast<off_t>(position), SEEK_SET) >= 0;
}

bool IsRegular(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

bool CutToNothing(int fd) {
  return ftruncate(fd, 0) == 0;
}

int Close(int fd) {
  return close(fd);
}

bool IsTerminal(int fd) {
  return isatty(fd) == 1;
}

Identity Identify(const std::string& path) {
  Identity id;
  struct stat st;
  // stat follows links, so a link and its target give the same device and node. On failure the
  // defaults stand, with exists false.
  if (stat(path.c_str(), &st) != 0) return id;
  id.exists = true;
  id.regular = S_ISREG(st.st_mode);
  id.directory = S_ISDIR(st.st_mode);
  id.device = static_cast<uint64_t>(st.st_dev);
  id.node = static_cast<uint64_t>(st.st_ino);
  return id;
}

bool Exists(const std::string& path) {
  return access(path.c_str(), F_OK) == 0;
}

bool ReadLink(const std::string& path, std::string& target) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return false;
  // One byte more than the length lstat gave: an answer that fills the buffer may have been cut
  // off, and is refused below.
  target.assign(static_cast<size_t>(st.st_size) + 1, '\0');
  ssize_t n = readlink(path.c_str(), target.data(), target.size());
  if (n <= 0 || static_cast<size_t>(n) >= target.size()) return false;
  target.resize(static_cast<size_t>(n));
  return true;
}

bool ListDirectory(const std::string& dir, std::vector<std::string>& names) {
  names.clear();
  DIR* d = opendir(dir.c_str());
  if (!d) return false;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(d);
  return true;
}

bool MakeDirectory(const std::string& path) {
  return mkdir(path.c_str(), 0777) == 0;
}

bool CanWriteInDirectory(const std::string& path) {
  return access(path.c_str(), W_OK | X_OK) == 0;
}

bool Remove(const std::string& path) {
  return unlink(path.c_str()) == 0;
}

bool ReplaceWhole(const std::string& path, const std::string& bytes) {
  char real[PATH_MAX];
  // Links are resolved first, since the rename would otherwise replace the link and leave the file
  // it leads to as it was.
  std::string target = realpath(path.c_str(), real) ? real : path;
  struct stat st;
  if (stat(target.c_str(), &st) != 0 || access(target.c_str(), W_OK) != 0) return false;
  // The new file lies in the same directory because rename cannot cross file systems.
  std::string fresh = target + ".XXXXXX";
  int fd = mkostemp(fresh.data(), O_CLOEXEC);
  // mkostemp makes a file only its owner can use, so the old file's permission bits are copied
  // over.
  bool ok = fd >= 0 && fchmod(fd, st.st_mode & 07777) == 0;
  for (size_t done = 0; ok && done < bytes.size();) {
    long n = Write(fd, bytes.data() + done, bytes.size() - done);
    // A write that moves nothing counts as a failure, or the loop might never end.
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  // The data is forced out before the rename, so the path does not come to name a file whose
  // contents could still be lost.
  ok = ok && fsync(fd) == 0;
  int saved = errno;
  if (fd >= 0 && close(fd) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  if (ok && rename(fresh.c_str(), target.c_str()) != 0) {
    ok = false;
    saved = errno;
  }
  if (!ok) {
    // The unfinished file is removed before errno is set, as unlink may change it; EIO stands in
    // when no reason was recorded.
    if (fd >= 0) unlink(fresh.c_str());
    errno = saved ? saved : EIO;
  }
  return ok;
}

std::string KnownFolder(const std::string&) {
  return {};
}

std::string MakeScratchDirectory(const std::string& stem) {
  const char* tmp = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset. mkdtemp fills in the X's within pattern, which then holds the
  // path to return.
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + stem + ".XXXXXX";
  return mkdtemp(pattern.data()) ? pattern : std::string();
}

}  // namespace files
