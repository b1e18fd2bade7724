// The files on Windows: opened with CreateFileW (UTF-8 paths made wide), then
// handed to the C runtime as a binary descriptor, so that the program's
// streams and descriptors work on them as on POSIX.
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, which they need.
#include <knownfolders.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <string>

#include "platform/files.h"

namespace files {
namespace {

// The path as the system takes it; false with errno set when it cannot be
// one: bytes that are no UTF-8, or a NUL, which would end it early and name
// another file.
bool Wide(const std::string& path, std::wstring& wide) {
  if (path.find('\0') != std::string::npos) {
    errno = EINVAL;
    return false;
  }
  return Utf16Of(path, wide);
}

// A path from the system with '/' between its names, as the program writes
// them; false with errno EILSEQ when it holds a lone surrogate.
bool Narrow(const wchar_t* wide, size_t length, std::string& path) {
  if (!Utf8Of(wide, length, path)) return false;
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return true;
}

// The POSIX error that says the same as the last Windows one.
int ErrnoOfLastError() {
  switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
    case ERROR_INVALID_DRIVE:
      return ENOENT;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    case ERROR_NOT_READY:
    case ERROR_CRC:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
      return EIO;
    default:
      return EACCES;
  }
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

int Descriptor(HANDLE h, int flags) {
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), flags | _O_BINARY);
  if (fd < 0) {
    CloseHandle(h);
    errno = EMFILE;
  }
  return fd;
}

HANDLE HandleOf(int fd) {
  return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

}  // namespace

bool Utf16Of(const std::string& utf8, std::wstring& wide) {
  wide.clear();
  if (utf8.empty()) return true;
  if (utf8.size() > 0x7FFFFFFF) {
    errno = ENAMETOOLONG;
    return false;
  }
  const int bytes = static_cast<int>(utf8.size());
  int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), bytes, nullptr, 0);
  if (n > 0) {
    wide.resize(static_cast<size_t>(n));
    n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), bytes, wide.data(), n);
  }
  if (n <= 0) {
    wide.clear();
    errno = EILSEQ;
    return false;
  }
  return true;
}

bool Utf8Of(const wchar_t* wide, size_t length, std::string& utf8) {
  utf8.clear();
  if (length == 0) return true;
  if (length > 0x7FFFFFFF) {
    errno = ENAMETOOLONG;
    return false;
  }
  const int chars = static_cast<int>(length);
  int n =
      WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide, chars, nullptr, 0, nullptr, nullptr);
  if (n > 0) {
    utf8.resize(static_cast<size_t>(n));
    n = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide, chars, utf8.data(), n, nullptr,
                            nullptr);
  }
  if (n <= 0) {
    utf8.clear();
    errno = EILSEQ;
    return false;
  }
  return true;
}

int OpenForReading(const std::string& path, bool pipes) {
  // A directory does not open without backup semantics; a device (CON, a
  // serial port) opens but is refused below, as a pipe is unless asked for.
  std::wstring name;
  if (!Wide(path, name)) return -1;
  HANDLE h = CreateFileW(name.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    errno = ErrnoOfLastError();
    // A directory is refused as being of another kind, as on POSIX.
    DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) errno = 0;
    return -1;
  }
  DWORD type = GetFileType(h);
  if (!(type == FILE_TYPE_DISK || (pipes && type == FILE_TYPE_PIPE))) {
    CloseHandle(h);
    errno = 0;
    return -1;
  }
  return Descriptor(h, _O_RDONLY);
}

int OpenProgram() {
  return OpenForReading(ProgramPath());
}

std::string ProgramPath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      std::string s;
      return Narrow(path.data(), n, s) ? s : std::string();
    }
    if (path.size() >= 32768) return {};
    path.resize(path.size() * 2);
  }
}

bool ProgramArguments(int argc, char** argv, std::vector<std::string>& args, int& bad) {
  // argv is in the ANSI code page, which may not hold the letters of a
  // name: the command line itself is UTF-16.
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!wide) {
    args.assign(argv, argv + argc);  // out of memory: what the C runtime made of it
    return true;
  }
  args.assign(static_cast<size_t>(count), std::string());
  bad = -1;
  for (int i = 0; i < count && bad < 0; i++) {
    if (!Utf8Of(wide[i], wcslen(wide[i]), args[static_cast<size_t>(i)])) bad = i;
  }
  LocalFree(wide);
  return bad < 0;
}

bool Print(FILE* stream, const char* format, ...) {
  va_list list, again;
  va_start(list, format);
  va_copy(again, list);
  int n = std::vsnprintf(nullptr, 0, format, list);
  va_end(list);
  std::string text(n > 0 ? static_cast<size_t>(n) + 1 : 1, '\0');
  if (n >= 0) std::vsnprintf(text.data(), text.size(), format, again);
  va_end(again);
  if (n < 0) return false;
  text.resize(static_cast<size_t>(n));
  HANDLE h = HandleOf(_fileno(stream));
  DWORD mode = 0;
  if (h == INVALID_HANDLE_VALUE || !GetConsoleMode(h, &mode)) {
    // A pipe or a file: the bytes, for whatever reads them as UTF-8.
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
  }
  // A console shows characters, not bytes of its code page: the text as
  // UTF-16, after what the stream holds. Bytes that are no UTF-8 (a
  // settings file's) are shown as the replacement character.
  std::fflush(stream);
  int chars = MultiByteToWideChar(CP_UTF8, 0, text.data(), n, nullptr, 0);
  std::wstring wide(static_cast<size_t>(chars > 0 ? chars : 0), L'\0');
  if (chars > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), n, wide.data(), chars);
  for (size_t done = 0; done < wide.size();) {
    DWORD wrote = 0;
    DWORD left = static_cast<DWORD>(std::min<size_t>(wide.size() - done, 8192));
    if (!WriteConsoleW(h, wide.data() + done, left, &wrote, nullptr) || wrote == 0) return false;
    done += wrote;
  }
  return true;
}

int OpenForWriting(const std::string& path, Create how) {
  DWORD disposition = how == Create::kOnlyNew ? CREATE_NEW
                      : how == Create::kNever ? OPEN_EXISTING
                                              : OPEN_ALWAYS;
  std::wstring name;
  if (!Wide(path, name)) return -1;
  HANDLE h = CreateFileW(name.c_str(), GENERIC_WRITE, kShareAll, nullptr, disposition,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    errno = ErrnoOfLastError();
    return -1;
  }
  // Cut only a file on a disk: NUL and pipes are written as they are.
  if (how == Create::kOrCut && GetFileType(h) == FILE_TYPE_DISK && !SetEndOfFile(h)) {
    errno = ErrnoOfLastError();
    CloseHandle(h);
    return -1;
  }
  return Descriptor(h, _O_WRONLY);
}

FILE* Stream(int fd) {
  FILE* f = _fdopen(fd, "wb");
  if (!f) {
    int saved = errno;
    _close(fd);
    errno = saved;
  }
  return f;
}

long Read(int fd, void* buffer, size_t bytes) {
  unsigned count = bytes > 0x40000000 ? 0x40000000u : static_cast<unsigned>(bytes);
  int n = _read(fd, buffer, count);
  // A pipe whose writer has gone is its end.
  if (n < 0 && errno == EPIPE) return 0;
  return n;
}

long Write(int fd, const void* buffer, size_t bytes) {
  unsigned count = bytes > 0x40000000 ? 0x40000000u : static_cast<unsigned>(bytes);
  return _write(fd, buffer, count);
}

bool Size(int fd, uint64_t& size) {
  LARGE_INTEGER n;
  if (!GetFileSizeEx(HandleOf(fd), &n)) {
    errno = ErrnoOfLastError();
    return false;
  }
  size = n.QuadPart > 0 ? static_cast<uint64_t>(n.QuadPart) : 0;
  return true;
}

bool Seek(int fd, uint64_t position) {
  return _lseeki64(fd, static_cast<__int64>(position), SEEK_SET) >= 0;
}

bool IsRegular(int fd) {
  return GetFileType(HandleOf(fd)) == FILE_TYPE_DISK;
}

bool CutToNothing(int fd) {
  return _chsize_s(fd, 0) == 0;
}

int Close(int fd) {
  return _close(fd);
}

bool IsTerminal(int fd) {
  return _isatty(fd) != 0;
}

Identity Identify(const std::string& path) {
  Identity id;
  // No access asked: only what the file is, for files and directories alike.
  std::wstring name;
  if (!Wide(path, name)) return id;
  HANDLE h = CreateFileW(name.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return id;
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileInformationByHandle(h, &info)) {
    id.exists = true;
    id.directory = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    id.regular = !id.directory && GetFileType(h) == FILE_TYPE_DISK;
    id.device = info.dwVolumeSerialNumber;
    id.node = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  } else if (GetFileType(h) != FILE_TYPE_DISK) {
    id.exists = true;  // a device such as NUL: no file of a disk
  }
  CloseHandle(h);
  return id;
}

bool Exists(const std::string& path) {
  std::wstring name;
  return Wide(path, name) && GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A link on Windows is followed by the system where a file is opened; the
// few that name no file yet are not made through.
bool ReadLink(const std::string&, std::string&) {
  return false;
}

bool ListDirectory(const std::string& dir, std::vector<std::string>& names) {
  names.clear();
  WIN32_FIND_DATAW found;
  std::wstring pattern;
  if (!Wide(dir + "/*", pattern)) return false;
  HANDLE h = FindFirstFileW(pattern.c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) {
    errno = ErrnoOfLastError();
    return GetLastError() == ERROR_FILE_NOT_FOUND;  // an empty drive's root
  }
  do {
    // A name with a lone surrogate can be no name the program asks for.
    std::string name;
    if (Utf8Of(found.cFileName, wcslen(found.cFileName), name) && name != "." && name != "..")
      names.push_back(name);
  } while (FindNextFileW(h, &found));
  FindClose(h);
  return true;
}

bool MakeDirectory(const std::string& path) {
  std::wstring name;
  if (!Wide(path, name)) return false;
  if (CreateDirectoryW(name.c_str(), nullptr)) return true;
  errno = ErrnoOfLastError();
  return false;
}

bool CanWriteInDirectory(const std::string& path) {
  std::wstring name;
  if (!Wide(path, name)) return false;
  DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    errno = ErrnoOfLastError();
    return false;
  }
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    errno = ENOTDIR;
    return false;
  }
  return _waccess(name.c_str(), 2) == 0;
}

bool Remove(const std::string& path) {
  std::wstring name;
  if (!Wide(path, name)) return false;
  if (DeleteFileW(name.c_str())) return true;
  errno = ErrnoOfLastError();
  return false;
}

bool ReplaceWhole(const std::string& path, const std::string& bytes) {
  std::wstring target;
  if (!Wide(path, target)) return false;
  DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    errno = ErrnoOfLastError();
    return false;
  }
  if (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) {
    errno = EACCES;
    return false;
  }
  std::wstring fresh = target + L".new" + std::to_wstring(GetCurrentProcessId());
  HANDLE h = CreateFileW(fresh.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    errno = ErrnoOfLastError();
    return false;
  }
  bool ok = true;
  for (size_t done = 0; ok && done < bytes.size();) {
    DWORD n = 0;
    size_t left = bytes.size() - done;
    ok = WriteFile(h, bytes.data() + done,
                   left > 0x40000000 ? 0x40000000u : static_cast<DWORD>(left), &n, nullptr) &&
         n > 0;
    done += n;
  }
  ok = ok && FlushFileBuffers(h);
  int saved = ok ? 0 : ErrnoOfLastError();
  CloseHandle(h);
  if (ok && !MoveFileExW(fresh.c_str(), target.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    ok = false;
    saved = ErrnoOfLastError();
  }
  if (!ok) {
    DeleteFileW(fresh.c_str());
    errno = saved ? saved : EIO;
  }
  return ok;
}

std::string KnownFolder(const std::string& xdgKey) {
  const KNOWNFOLDERID* id = xdgKey == "XDG_PICTURES_DIR"  ? &FOLDERID_Pictures
                            : xdgKey == "XDG_VIDEOS_DIR"  ? &FOLDERID_Videos
                            : xdgKey == "XDG_CONFIG_HOME" ? &FOLDERID_RoamingAppData
                            : xdgKey == "HOME"            ? &FOLDERID_Profile
                                                          : nullptr;
  wchar_t* path = nullptr;
  if (!id || SHGetKnownFolderPath(*id, KF_FLAG_CREATE, nullptr, &path) != S_OK) {
    CoTaskMemFree(path);
    return {};
  }
  std::string s;
  bool named = Narrow(path, wcslen(path), s);
  CoTaskMemFree(path);
  return named ? s : std::string();
}

std::string MakeScratchDirectory(const std::string& stem) {
  wchar_t temp[MAX_PATH + 1];
  DWORD n = GetTempPathW(MAX_PATH + 1, temp);
  if (n == 0 || n > MAX_PATH) {
    errno = ENOENT;
    return {};
  }
  std::string base;
  if (!Narrow(temp, n, base)) return {};
  if (!base.empty() && base.back() != '/') base += '/';
  // The process and a counter make the name; one that is taken is passed over.
  static unsigned counter = 0;
  for (int tries = 0; tries < 100; tries++) {
    std::string dir =
        base + stem + "." + std::to_string(GetCurrentProcessId()) + "." + std::to_string(counter++);
    std::wstring name;
    if (!Wide(dir, name)) return {};
    if (CreateDirectoryW(name.c_str(), nullptr)) return dir;
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  errno = ErrnoOfLastError();
  return {};
}

}  // namespace files
