// A stand-in for cmd.exe in the Windows tests: it runs the command line it is
// given as a child in its own console, as a shell does (so that the console
// is shared, not made for the program alone), ignoring Ctrl-C while the child
// runs, and tells on stderr the console's modes before and after the child
// and the child's exit code, which is also its own. Built beside the
// program, never put into the zip.
#include <windows.h>

#include <cstdio>
#include <cwchar>

namespace {

void TellModes(const char* when) {
  DWORD in = 0, out = 0;
  GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &in);
  GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &out);
  std::fprintf(stderr, "[shell] modes %s: in %lx out %lx\r\n", when, in, out);
  std::fflush(stderr);
}

}  // namespace

// The wide entry point (mingw's -municode) has no header of its own.
int wmain();

int wmain() {
  SetConsoleCtrlHandler(nullptr, TRUE);
  // The command line less this program's own name.
  wchar_t* line = GetCommandLineW();
  if (*line == L'"') {
    wchar_t* end = std::wcschr(line + 1, L'"');
    line = end ? end + 1 : line + std::wcslen(line);
  } else {
    while (*line && *line != L' ') line++;
  }
  while (*line == L' ') line++;
  TellModes("before");
  STARTUPINFOW start{};
  start.cb = sizeof start;
  PROCESS_INFORMATION child{};
  if (!CreateProcessW(nullptr, line, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &child)) {
    std::fprintf(stderr, "[shell] cannot start the command (%lu)\r\n", GetLastError());
    return 127;
  }
  WaitForSingleObject(child.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(child.hProcess, &code);
  TellModes("after");
  std::fprintf(stderr, "[shell] exit %lu\r\n", code);
  return static_cast<int>(code);
}
