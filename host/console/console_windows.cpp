#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "host/clock.h"
#include "host/console/console.h"
#include "host/console/console_keys.h"
#include "host/signals.h"

namespace host {
namespace {

static_assert(console_flag::kRightAlt == RIGHT_ALT_PRESSED &&
              console_flag::kLeftAlt == LEFT_ALT_PRESSED &&
              console_flag::kRightCtrl == RIGHT_CTRL_PRESSED &&
              console_flag::kLeftCtrl == LEFT_CTRL_PRESSED &&
              console_flag::kShift == SHIFT_PRESSED);

// A key wait without a deadline ends after this, and is begun again.
constexpr DWORD kKeySliceMs = 1000;
constexpr int kRecordsAtOnce = 64;

// What the control handler's thread and the crash filter need to put the
// console back, without locks.
HANDLE ConsoleIn = INVALID_HANDLE_VALUE, ConsoleOut = INVALID_HANDLE_VALUE;
DWORD SavedInMode = 0, SavedOutMode = 0;
std::atomic<bool> InModeChanged{false}, OutModeChanged{false};
std::atomic<bool> Active{false};
std::atomic<bool> Narrow{false};
std::atomic<bool> Coloured{false};
// A Ctrl-C or Ctrl-Break from the control handler, for the next wait to
// hand over; the event wakes a wait at once.
std::atomic<bool> BreakTyped{false};
HANDLE Wake = nullptr;

void WriteRestoreText() {
  if (!OutModeChanged) return;
  const wchar_t* parts[] = {Coloured ? L"\033[0m" : L"", L"\033[?25h", Narrow ? L"\033[?7h" : L""};
  for (const wchar_t* p : parts) {
    DWORD n = 0;
    if (*p) WriteConsoleW(ConsoleOut, p, static_cast<DWORD>(std::wcslen(p)), &n, nullptr);
  }
}

// From any thread: colours, cursor and modes as the shell had them.
void RestoreConsole() {
  if (!Active.exchange(false)) return;
  WriteRestoreText();
  if (OutModeChanged.exchange(false)) SetConsoleMode(ConsoleOut, SavedOutMode);
  if (InModeChanged.exchange(false)) SetConsoleMode(ConsoleIn, SavedInMode);
}

void AtExit() {
  RestoreConsole();
}

void OnBreak() {
  BreakTyped = true;
  if (Wake) SetEvent(Wake);
}

bool IsConsole(HANDLE h) {
  DWORD mode = 0;
  return h != INVALID_HANDLE_VALUE && h != nullptr && GetConsoleMode(h, &mode) != 0;
}

// Whether the console takes virtual-terminal sequences (Windows 10 and
// later): asked by turning them on, and put back as it was.
bool TakesSequences(HANDLE out) {
  DWORD mode = 0;
  if (!IsConsole(out) || !GetConsoleMode(out, &mode)) return false;
  if (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) return true;
  if (!SetConsoleMode(out, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) return false;
  SetConsoleMode(out, mode);
  return true;
}

// A console made for the program alone that shows a window: a start from
// Explorer (or `start`), whose console closes with the program. A console
// that the shell shares, or one without a window of its own (a terminal's
// pseudo-console, wine's on a Unix terminal), is the person's.
bool ConsoleIsThePersons() {
  DWORD processes[2];
  if (GetConsoleProcessList(processes, 2) >= 2) return true;
  HWND window = GetConsoleWindow();
  return window == nullptr || !IsWindowVisible(window);
}

ColourDepth ConsoleColourDepth() {
  const char* noColour = std::getenv("NO_COLOR");
  if (noColour && *noColour) return ColourDepth::kNone;
  // A console with sequences takes true colour (Windows 10 from 1703,
  // Windows Terminal).
  return ColourDepth::kTrueColour;
}

}  // namespace

std::unique_ptr<Console> Console::Standard() {
  if (GetConsoleWindow() != nullptr && !ConsoleIsThePersons()) FreeConsole();
  return std::make_unique<Console>(GetStdHandle(STD_INPUT_HANDLE), GetStdHandle(STD_OUTPUT_HANDLE));
}

Console::Console(void* in, void* out)
    : in_(in),
      out_(out),
      inIsConsole_(IsConsole(in)),
      outIsScreen_(TakesSequences(out)),
      screen_(outIsScreen_ ? ConsoleColourDepth() : ColourDepth::kNone, 80, 0,
              outIsScreen_ ? TextOutput::kScreen : TextOutput::kRecord) {
  QuerySize();
}

Console::~Console() {
  Restore();
}

void Console::QuerySize() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (outIsScreen_ && GetConsoleScreenBufferInfo(out_, &info) && info.dwSize.X > 0) {
    // Lines wrap at the buffer's width; the rows are the window's.
    Resize(info.dwSize.X, info.srWindow.Bottom - info.srWindow.Top + 1);
  } else {
    Resize(80, 0);
  }
}

void Console::Resize(int columns, int rows) {
  columns_ = columns;
  if (started_) Narrow = outIsScreen_ && columns < 80;
  screen_.Resize(columns, rows);
}

void Console::Start() {
  if (started_) return;
  started_ = true;
  ConsoleIn = in_;
  ConsoleOut = out_;
  Narrow = outIsScreen_ && columns_ < 80;
  Coloured = outIsScreen_ && ConsoleColourDepth() != ColourDepth::kNone;
  if (!Wake) Wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  DWORD mode = 0;
  if (inIsConsole_ && GetConsoleMode(in_, &mode)) {
    SavedInMode = mode;
    // Keys one by one as records, unseen; Ctrl-C stays the console's, for
    // the control handler. The mouse selects nothing (a selection would
    // hold the program's output).
    DWORD keys = ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS |
                 (mode & ENABLE_INSERT_MODE);
    if (SetConsoleMode(in_, keys)) InModeChanged = true;
  }
  if (outIsScreen_ && GetConsoleMode(out_, &mode)) {
    SavedOutMode = mode;
    if (SetConsoleMode(out_, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) {
      OutModeChanged = true;
    }
  }
  Active = true;
  BreakTyped = false;
  CatchEndSignals(RestoreConsole);
  CatchConsoleBreaks(OnBreak);
  static bool atExitSet = false;
  if (!atExitSet) {
    atExitSet = true;
    std::atexit(AtExit);
  }
}

void Console::Restore() {
  if (!started_) return;
  started_ = false;
  // The shell's prompt comes up at the start of a line of its own.
  screen_.EndLine(batch_);
  Send();
  CatchConsoleBreaks(nullptr);
  RestoreConsole();
  ReleaseEndSignals();
  ConsoleIn = ConsoleOut = INVALID_HANDLE_VALUE;
}

bool Console::Poll(int64_t timeoutUs, int, int) {
  Deliver();
  if (timeoutUs != 0) {
    // Output that is no screen gets the question before the answer.
    screen_.Waiting(batch_);
    if (!batch_.empty()) Send();
  }
  HANDLE handles[2];
  DWORD count = 0;
  if (inputOpen_ && inIsConsole_) handles[count++] = in_;
  if (Wake) handles[count++] = Wake;
  DWORD ms = timeoutUs < 0 ? kKeySliceMs : static_cast<DWORD>(timeoutUs / 1000);
  if (BreakTyped) ms = 0;
  if (count == 0) {
    if (ms) Sleep(ms);
  } else if (WaitForMultipleObjects(count, handles, FALSE, ms) == WAIT_OBJECT_0 && inputOpen_ &&
             inIsConsole_) {
    Read();
  }
  Deliver();
  return false;
}

void Console::Read() {
  DWORD waiting = 0;
  if (!GetNumberOfConsoleInputEvents(in_, &waiting)) {
    // The console has gone: the program ends, as on a terminal's hang-up.
    inputOpen_ = false;
    pc::Input({pc::InputEvent::kTerminate});
    return;
  }
  if (waiting == 0) return;
  INPUT_RECORD records[kRecordsAtOnce];
  DWORD n = 0;
  if (!ReadConsoleInputW(in_, records, kRecordsAtOnce, &n)) {
    inputOpen_ = false;
    pc::Input({pc::InputEvent::kTerminate});
    return;
  }
  for (DWORD i = 0; i < n; i++) {
    const INPUT_RECORD& r = records[i];
    if (r.EventType == WINDOW_BUFFER_SIZE_EVENT) {
      QuerySize();
    } else if (r.EventType == KEY_EVENT) {
      const KEY_EVENT_RECORD& k = r.Event.KeyEvent;
      ConsoleKey key;
      key.down = k.bKeyDown != 0;
      key.repeat = k.wRepeatCount;
      key.virtualKey = k.wVirtualKeyCode;
      key.scan = k.wVirtualScanCode;
      key.unit = static_cast<char16_t>(k.uChar.UnicodeChar);
      key.controls = k.dwControlKeyState;
      ConsoleKeystrokes(key, events_);
    }
  }
}

void Console::Deliver() {
  if (BreakTyped.exchange(false)) events_.push_back({0, 0, true});
  for (const KeyEvent& e : events_) {
    if (e.isBreak) {
      pc::Input({pc::InputEvent::kBreak});
    } else {
      pc::Input({pc::InputEvent::kKey, e.ascii, e.scan});
    }
  }
  events_.clear();
}

void Console::Send() {
  if (batch_.empty() || !outputOpen_) {
    batch_.clear();
    return;
  }
  if (outIsScreen_) {
    // The console takes UTF-16; its code page is left as it is.
    int units =
        MultiByteToWideChar(CP_UTF8, 0, batch_.data(), static_cast<int>(batch_.size()), nullptr, 0);
    wide_.resize(static_cast<size_t>(units));
    MultiByteToWideChar(CP_UTF8, 0, batch_.data(), static_cast<int>(batch_.size()), wide_.data(),
                        units);
    size_t done = 0;
    while (done < wide_.size()) {
      DWORD n = 0;
      if (!WriteConsoleW(out_, wide_.data() + done, static_cast<DWORD>(wide_.size() - done), &n,
                         nullptr) ||
          n == 0) {
        outputOpen_ = false;  // the console has gone
        break;
      }
      done += n;
    }
  } else {
    // A file or a pipe: the record's UTF-8 bytes.
    size_t done = 0;
    while (done < batch_.size()) {
      DWORD n = 0;
      if (!WriteFile(out_, batch_.data() + done, static_cast<DWORD>(batch_.size() - done), &n,
                     nullptr) ||
          n == 0) {
        outputOpen_ = false;
        break;
      }
      done += n;
    }
  }
  batch_.clear();
}

void Console::Show(const pc::TextView& view) {
  screen_.Show(view, batch_);
  Send();
}

void Console::Retrace(const pc::Snapshot& snap) {
  if (!snap.text || !snap.dac) return;
  // Output into a file or a pipe is a record, not a screen.
  if (!outIsScreen_) return;
  screen_.Retrace(snap.text, snap.dac, batch_);
  Send();
}

void Console::Clear() {
  screen_.Clear(batch_);
  Send();
}

void Console::Teletype(const char* text, int length) {
  screen_.Teletype(text, length, batch_);
  Send();
}

}  // namespace host
