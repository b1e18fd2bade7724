// The ffmpeg child on Windows: ffmpeg.exe looked for on PATH only (never in
// the current directory, where anyone may have put one), started with
// CreateProcessW in a process group of its own and without a console window,
// its input through an anonymous pipe, its messages into the log file.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/record/ffmpeg_child.h"
#include "platform/files.h"

namespace host {
namespace {

// One argument as the C runtime's parser of a command line reads it back:
// quoted, a quote escaped, the backslashes before a quote doubled.
void AppendQuoted(std::wstring& line, const std::wstring& arg) {
  if (!line.empty()) line += L' ';
  line += L'"';
  size_t slashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      slashes++;
      continue;
    }
    line.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
    slashes = 0;
    line += c;
  }
  line.append(slashes * 2, L'\\');
  line += L'"';
}

std::wstring FindOnPath() {
  const wchar_t* path = _wgetenv(L"PATH");
  if (!path || !*path) return {};
  std::wstring found(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = SearchPathW(path, L"ffmpeg", L".exe", static_cast<DWORD>(found.size()), found.data(),
                          nullptr);
    if (n == 0) return {};
    if (n < found.size()) return found.substr(0, n);
    if (found.size() >= 32768) return {};
    found.resize(n + 1);  // a long path: the size it asks for
  }
}

}  // namespace

bool FfmpegChild::Start(const std::vector<std::string>& args, const std::string& logPath,
                        bool withInput) {
  failure_.clear();
  log_ = logPath;
  std::wstring program = FindOnPath();
  if (program.empty()) {
    failure_ = "the ffmpeg program cannot be started (no ffmpeg.exe on PATH)";
    return false;
  }
  // The command line in UTF-16, checked: a name that is no UTF-8 is told,
  // not handed on mangled.
  std::wstring line, log, wide;
  AppendQuoted(line, program);
  for (const char* a : {"-nostdin", "-hide_banner", "-loglevel", "error"}) {
    files::Utf16Of(a, wide);
    AppendQuoted(line, wide);
  }
  for (const std::string& a : args) {
    if (!files::Utf16Of(a, wide)) {
      failure_ = "a name for ffmpeg is no UTF-8 text";
      return false;
    }
    AppendQuoted(line, wide);
  }
  if (!files::Utf16Of(logPath, log)) {
    failure_ = "the ffmpeg log's name is no UTF-8 text";
    return false;
  }
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE in = INVALID_HANDLE_VALUE, feed = INVALID_HANDLE_VALUE;
  if (withInput) {
    if (!CreatePipe(&in, &feed, &inherit, 1 << 20)) {
      failure_ = "cannot make a pipe for ffmpeg";
      return false;
    }
    SetHandleInformation(feed, HANDLE_FLAG_INHERIT, 0);
  } else {
    in = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                     OPEN_EXISTING, 0, nullptr);
  }
  HANDLE out = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                           OPEN_EXISTING, 0, nullptr);
  HANDLE err = CreateFileW(log.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION child{};
  // A group of its own: the console's Ctrl-C reaches only us, and we end the
  // input so that ffmpeg finishes the file.
  bool started = in != INVALID_HANDLE_VALUE && out != INVALID_HANDLE_VALUE &&
                 err != INVALID_HANDLE_VALUE &&
                 CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE,
                                CREATE_NEW_PROCESS_GROUP | CREATE_NO_WINDOW, nullptr, nullptr,
                                &startup, &child);
  for (HANDLE h : {in, out, err}) {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
  if (!started) {
    if (feed != INVALID_HANDLE_VALUE) CloseHandle(feed);
    failure_ = "the ffmpeg program cannot be started";
    return false;
  }
  CloseHandle(child.hThread);
  child_ = reinterpret_cast<intptr_t>(child.hProcess);
  pipe_ = -1;
  if (withInput) {
    pipe_ = _open_osfhandle(reinterpret_cast<intptr_t>(feed), _O_WRONLY | _O_BINARY);
    if (pipe_ < 0) CloseHandle(feed);
  }
  return true;
}

bool FfmpegChild::Write(const void* data, size_t bytes) {
  if (pipe_ < 0) return false;
  auto* p = static_cast<const uint8_t*>(data);
  while (bytes > 0) {
    long n = files::Write(pipe_, p, bytes);
    if (n <= 0) {
      files::Close(pipe_);
      pipe_ = -1;
      return false;
    }
    p += n;
    bytes -= static_cast<size_t>(n);
  }
  return true;
}

bool FfmpegChild::Finish() {
  if (pipe_ >= 0) files::Close(pipe_);
  pipe_ = -1;
  if (child_ <= 0) return failure_.empty();
  auto process = reinterpret_cast<HANDLE>(child_);
  WaitForSingleObject(process, INFINITE);
  DWORD status = 1;
  GetExitCodeProcess(process, &status);
  CloseHandle(process);
  child_ = -1;
  if (status == 0) return true;
  char how[64];
  std::snprintf(how, sizeof how, "ffmpeg exited with status %lu",
                static_cast<unsigned long>(status));
  failure_ = how;
  std::string said = LastLines(log_, 1);
  while (!said.empty() && (said.back() == '\n' || said.back() == '\r')) said.pop_back();
  if (!said.empty()) failure_ += ": " + said;
  return false;
}

}  // namespace host
