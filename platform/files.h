// The few things the program asks of the system's files, for the machine,
// the show and the hosts alike, with a POSIX side (files_posix.cpp) and a
// Windows side (files_windows.cpp). A file is a small int (a descriptor of
// the C library); a failure answers -1 or false with errno set. Paths are
// UTF-8 with '/' between names (Windows takes '/' too). On Windows each one
// goes to the system as UTF-16 and comes back as UTF-8, checked: a name that
// is no UTF-8 (or, from the system, holds a lone surrogate) is the error
// EILSEQ, never a name mangled into another.
//
// Nothing here waits on an open: a FIFO without a writer or a reader, a
// device, a named pipe, fails or is refused at once. Reads and writes of an
// opened file do wait (a slow reader of a pipe is waited for).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace files {

// Opens a regular file for reading (and a pipe or FIFO too when `pipes`).
// -1 with errno set when it cannot be opened; -1 with errno 0 when it is
// of another kind (a directory, a device).
int OpenForReading(const std::string& path, bool pipes = false);
// The program's own file, for reading (its resources follow the code).
int OpenProgram();
// The program's own file's path; empty when the system does not tell.
std::string ProgramPath();
// The program's arguments as UTF-8, its name first. POSIX: argv as it is.
// Windows: the wide command line (GetCommandLineW), so that a name outside
// the ANSI code page arrives whole; false with `bad` the number of the
// first argument that is no Unicode text.
bool ProgramArguments(int argc, char** argv, std::vector<std::string>& args, int& bad);

// printf into one of the program's own streams (stdout, stderr) as text: a
// Windows console is given its characters (WriteConsoleW), so that a name
// outside its code page shows as it is; anything else (a pipe, a file, a
// POSIX terminal) gets the UTF-8 bytes. Answers false when it failed.
#ifdef __MINGW_PRINTF_FORMAT  // mingw-w64's own printf, which takes %zu
bool Print(FILE* stream, const char* format, ...)
    __attribute__((format(__MINGW_PRINTF_FORMAT, 2, 3)));
#else
bool Print(FILE* stream, const char* format, ...) __attribute__((format(printf, 2, 3)));
#endif

enum class Create {
  kOrCut,    // made when not there, else cut to nothing (a FIFO or device is not cut)
  kOnlyNew,  // made new; fails with EEXIST when something is there
  kNever,    // opened as it is, not cut
};
// Opens for writing, binary, without waiting on the open.
int OpenForWriting(const std::string& path, Create how);
// A stream on a descriptor opened for writing; closes it and answers null
// with errno set when it cannot.
FILE* Stream(int fd);

// Reads or writes up to `bytes` (a signal's interruption is gone through):
// the count done, 0 at the end of a file, -1 with errno set.
long Read(int fd, void* buffer, size_t bytes);
long Write(int fd, const void* buffer, size_t bytes);
bool Size(int fd, uint64_t& size);
bool Seek(int fd, uint64_t position);
bool IsRegular(int fd);
// Cuts a regular file to nothing.
bool CutToNothing(int fd);
int Close(int fd);
bool IsTerminal(int fd);

// What a path is, and which file: two paths name one file when both exist
// and their device and node are the same.
struct Identity {
  bool exists = false;
  bool regular = false;
  bool directory = false;
  uint64_t device = 0;
  uint64_t node = 0;
};
Identity Identify(const std::string& path);
inline bool SameFile(const Identity& a, const Identity& b) {
  return a.exists && b.exists && a.device == b.device && a.node == b.node;
}

bool Exists(const std::string& path);
// Whether `path` itself is a symbolic link, and then what it says (as
// written in it, not followed further). Windows: none are followed here.
bool ReadLink(const std::string& path, std::string& target);
// The names in a directory (without "." and ".."); false when it cannot be read.
bool ListDirectory(const std::string& dir, std::vector<std::string>& names);
// One directory; false with errno EEXIST when something is there already.
bool MakeDirectory(const std::string& path);
// A directory new files can be made in.
bool CanWriteInDirectory(const std::string& path);
bool Remove(const std::string& path);
// Writes `bytes` whole beside the file at `path` (through a link, where
// the file lies), with its permissions, and then puts it in the file's
// place: a run that dies midway leaves the old file, never half of one.
// The file must be there and writable; false with errno set.
bool ReplaceWhole(const std::string& path, const std::string& bytes);
// The system's own folder for a kind of the person's files, named by its
// XDG key ("XDG_PICTURES_DIR", "XDG_VIDEOS_DIR", "XDG_CONFIG_HOME", and
// "HOME"): on Windows the Known Folder (Pictures, Videos, the roaming
// application data, the person's profile); empty on POSIX, where the XDG directories are the host's
// to find, and for a kind the system has no folder for.
std::string KnownFolder(const std::string& xdgKey);
// A new directory of its own for scratch files, named after `stem`, in the
// system's place for them; empty with errno set when none can be made.
std::string MakeScratchDirectory(const std::string& stem);

#ifdef _WIN32
// UTF-8 to the system's UTF-16 and back, checked: false with errno EILSEQ for
// bytes that are no UTF-8, or UTF-16 with a lone surrogate (wchar_t is 16 bits there).
bool Utf16Of(const std::string& utf8, std::wstring& wide);
bool Utf8Of(const wchar_t* wide, size_t length, std::string& utf8);
#endif

}  // namespace files
