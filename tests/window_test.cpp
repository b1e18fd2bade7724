// The window host's key mapping and picture geometry on their own. The real
// window under an X server is in window_e2e_test.cpp.
#include "host/window/window.h"

#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "host/record/png_writer.h"
#include "host/render/frame_rgb.h"
#include "host/window/window_keys.h"
#include "pixel_sizes.h"
#include "tests/support/machine.h"
#include "tests/support/png_reader.h"
#include "tests/support/scratch_dir.h"

namespace {

using host::WindowKey;

// ---- Key mapping

struct KeyCase {
  // Printed by each expectation on its row, since one loop runs the whole table and a failure
  // would not otherwise say which key it was.
  const char* name;
  // The key as the desktop's layout names it. It can differ from the physical key below: CtrlPlus
  // is SDLK_PLUS on the key of SDL_SCANCODE_EQUALS.
  SDL_Keycode sym;
  SDL_Scancode code;
  // KMOD_ bits or'ed together, 0 for none. NumLock counts as one of them: keypad 7 is Home (scan
  // 0x47) without KMOD_NUM and is left to the text event with it.
  uint16_t mod;
  WindowKey::Action action;
  // Compared for kStore rows alone; the zeros in the other rows are fillers. An ascii of 0 in a
  // kStore row marks a key that has no character and is told by its scan code.
  uint8_t ascii, scan;
};

// Function keys count up from a base that depends on the modifier: F1 is 0x3B plain, 0x54 with
// Shift, 0x5E with Ctrl and 0x68 with Alt. So CtrlF8 is 0x5E + 7 = 0x65, and CtrlAltF6 is 0x68 + 5
// = 0x6D, which pins that Alt wins over Ctrl there.
const KeyCase kKeyCases[] = {
    {"Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, 0, WindowKey::kStore, 13, 0x1C},
    {"KeypadEnter", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 0, WindowKey::kStore, 13, 0x1C},
    {"CtrlEnter", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LCTRL, WindowKey::kStore, 10, 0x1C},
    {"Esc", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0, WindowKey::kStore, 27, 0x01},
    {"Backspace", SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 0, WindowKey::kStore, 8, 0x0E},
    {"Tab", SDLK_TAB, SDL_SCANCODE_TAB, 0, WindowKey::kStore, 9, 0x0F},
    {"ShiftTab", SDLK_TAB, SDL_SCANCODE_TAB, KMOD_LSHIFT, WindowKey::kStore, 0, 0x0F},
    {"F1", SDLK_F1, SDL_SCANCODE_F1, 0, WindowKey::kStore, 0, 0x3B},
    {"F10", SDLK_F10, SDL_SCANCODE_F10, 0, WindowKey::kStore, 0, 0x44},
    {"ShiftF1", SDLK_F1, SDL_SCANCODE_F1, KMOD_RSHIFT, WindowKey::kStore, 0, 0x54},
    {"CtrlF2", SDLK_F2, SDL_SCANCODE_F2, KMOD_LCTRL, WindowKey::kStore, 0, 0x5F},
    {"AltF10", SDLK_F10, SDL_SCANCODE_F10, KMOD_LALT, WindowKey::kStore, 0, 0x71},
    {"Up", SDLK_UP, SDL_SCANCODE_UP, 0, WindowKey::kStore, 0, 0x48},
    {"Down", SDLK_DOWN, SDL_SCANCODE_DOWN, 0, WindowKey::kStore, 0, 0x50},
    {"Left", SDLK_LEFT, SDL_SCANCODE_LEFT, 0, WindowKey::kStore, 0, 0x4B},
    {"Right", SDLK_RIGHT, SDL_SCANCODE_RIGHT, KMOD_LSHIFT, WindowKey::kStore, 0, 0x4D},
    {"Home", SDLK_HOME, SDL_SCANCODE_HOME, 0, WindowKey::kStore, 0, 0x47},
    {"End", SDLK_END, SDL_SCANCODE_END, 0, WindowKey::kStore, 0, 0x4F},
    {"PageUp", SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, 0, WindowKey::kStore, 0, 0x49},
    {"PageDown", SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, 0, WindowKey::kStore, 0, 0x51},
    {"Insert", SDLK_INSERT, SDL_SCANCODE_INSERT, 0, WindowKey::kStore, 0, 0x52},
    {"Delete", SDLK_DELETE, SDL_SCANCODE_DELETE, 0, WindowKey::kStore, 0, 0x53},
    {"CtrlLeft", SDLK_LEFT, SDL_SCANCODE_LEFT, KMOD_RCTRL, WindowKey::kStore, 0, 0x73},
    {"CtrlPageUp", SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, KMOD_LCTRL, WindowKey::kStore, 0, 0x84},
    {"KeypadHomeNumLockOff", SDLK_KP_7, SDL_SCANCODE_KP_7, 0, WindowKey::kStore, 0, 0x47},
    {"KeypadDelNumLockOff", SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, 0, WindowKey::kStore, 0, 0x53},
    {"KeypadDigitNumLockOn", SDLK_KP_7, SDL_SCANCODE_KP_7, KMOD_NUM, WindowKey::kNone, 0, 0},
    {"LetterComesAsText", SDLK_a, SDL_SCANCODE_A, KMOD_LSHIFT, WindowKey::kNone, 0, 0},
    {"CtrlA", SDLK_a, SDL_SCANCODE_A, KMOD_LCTRL, WindowKey::kStore, 1, 0x1E},
    {"CtrlZ", SDLK_z, SDL_SCANCODE_Z, KMOD_RCTRL, WindowKey::kStore, 26, 0x2C},
    {"CtrlLeftBracket", SDLK_LEFTBRACKET, SDL_SCANCODE_LEFTBRACKET, KMOD_LCTRL, WindowKey::kStore,
     27, 0x1A},
    {"AltX", SDLK_x, SDL_SCANCODE_X, KMOD_LALT, WindowKey::kStore, 0, 0x2D},
    {"Alt1", SDLK_1, SDL_SCANCODE_1, KMOD_LALT, WindowKey::kStore, 0, 0x78},
    {"Alt0", SDLK_0, SDL_SCANCODE_0, KMOD_LALT, WindowKey::kStore, 0, 0x81},
    {"AltGrComesAsText", SDLK_q, SDL_SCANCODE_Q, KMOD_RALT, WindowKey::kNone, 0, 0},
    {"CtrlC", SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL, WindowKey::kBreak, 0, 0},
    {"CtrlPause", SDLK_PAUSE, SDL_SCANCODE_PAUSE, KMOD_RCTRL, WindowKey::kBreak, 0, 0},
    // The host's pause and the speakers' level; Ctrl+Pause stays the break.
    {"PauseAlone", SDLK_PAUSE, SDL_SCANCODE_PAUSE, 0, WindowKey::kPause, 0, 0},
    {"AltPause", SDLK_PAUSE, SDL_SCANCODE_PAUSE, KMOD_LALT, WindowKey::kPause, 0, 0},
    {"CtrlPlus", SDLK_PLUS, SDL_SCANCODE_EQUALS, KMOD_LCTRL | KMOD_LSHIFT, WindowKey::kVolumeUp, 0,
     0},
    {"CtrlEquals", SDLK_EQUALS, SDL_SCANCODE_EQUALS, KMOD_RCTRL, WindowKey::kVolumeUp, 0, 0},
    {"CtrlKeypadPlus", SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, KMOD_LCTRL, WindowKey::kVolumeUp, 0, 0},
    {"CtrlUp", SDLK_UP, SDL_SCANCODE_UP, KMOD_LCTRL, WindowKey::kVolumeUp, 0, 0},
    {"CtrlMinus", SDLK_MINUS, SDL_SCANCODE_MINUS, KMOD_LCTRL, WindowKey::kVolumeDown, 0, 0},
    {"CtrlKeypadMinus", SDLK_KP_MINUS, SDL_SCANCODE_KP_MINUS, KMOD_RCTRL, WindowKey::kVolumeDown, 0,
     0},
    {"CtrlDown", SDLK_DOWN, SDL_SCANCODE_DOWN, KMOD_LCTRL, WindowKey::kVolumeDown, 0, 0},
    {"CtrlAltMinusIsNoVolume", SDLK_MINUS, SDL_SCANCODE_MINUS, KMOD_LCTRL | KMOD_LALT,
     WindowKey::kNone, 0, 0},
    {"F11", SDLK_F11, SDL_SCANCODE_F11, 0, WindowKey::kToggleFullscreen, 0, 0},
    {"AltEnter", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT, WindowKey::kToggleFullscreen, 0, 0},
    {"RightAltEnter", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_RALT, WindowKey::kToggleFullscreen, 0,
     0},
    {"F12", SDLK_F12, SDL_SCANCODE_F12, 0, WindowKey::kScreenshot, 0, 0},
    // The host's capture keys; the other Ctrl+F keys are the PC's.
    {"CtrlF5", SDLK_F5, SDL_SCANCODE_F5, KMOD_LCTRL, WindowKey::kScreenshot, 0, 0},
    {"CtrlF6", SDLK_F6, SDL_SCANCODE_F6, KMOD_RCTRL, WindowKey::kCaptureSound, 0, 0},
    {"CtrlF7", SDLK_F7, SDL_SCANCODE_F7, KMOD_LCTRL, WindowKey::kCaptureVideo, 0, 0},
    {"F5", SDLK_F5, SDL_SCANCODE_F5, 0, WindowKey::kStore, 0, 0x3F},
    {"CtrlF8", SDLK_F8, SDL_SCANCODE_F8, KMOD_LCTRL, WindowKey::kStore, 0, 0x65},
    {"CtrlAltF6", SDLK_F6, SDL_SCANCODE_F6, KMOD_LCTRL | KMOD_LALT, WindowKey::kStore, 0, 0x6D},
};

// Looks at KeyDown by itself, without the text event that may follow. A kNone row therefore means
// that the press stores nothing yet, not that the key is lost; Typed below covers the pair.
TEST(WindowKeys, KeyPressesGiveThePcKeystrokes) {
  for (const KeyCase& c : kKeyCases) {
    // A new mapper for each row, because a press leaves state behind for the next Text call and
    // one row must not colour another.
    host::WindowKeyMapper mapper;
    WindowKey k = mapper.KeyDown(c.sym, c.code, c.mod);
    EXPECT_EQ(k.action, c.action) << c.name;
    if (c.action == WindowKey::kStore) {
      EXPECT_EQ(k.ascii, c.ascii) << c.name;
      EXPECT_EQ(k.scan, c.scan) << c.name;
    }
  }
}

// What the window stores for a key press followed by the text the desktop
// sends for it.
std::vector<std::array<int, 2>> Typed(SDL_Keycode sym, SDL_Scancode code, uint16_t mod,
                                      const char* text) {
  // The same mapper has to see the press and then the text: the press decides whether the text is
  // a keystroke, and which scan code a keypad character gets.
  host::WindowKeyMapper mapper;
  std::vector<std::array<int, 2>> out;
  WindowKey k = mapper.KeyDown(sym, code, mod);
  // Host keys and kNone add nothing here, so whatever they yield has to come from the text below.
  if (k.action == WindowKey::kStore) out.push_back({k.ascii, k.scan});
  WindowKey typed[32];
  // The return value is the number of entries filled in, and the 32 is the room in the array. One
  // text can give several keystrokes or none.
  int n = mapper.Text(text, typed, 32);
  for (int i = 0; i < n; i++) out.push_back({typed[i].ascii, typed[i].scan});
  return out;
}

// Each expected list is the full result, so a keystroke stored twice fails as surely as a missing
// one. The lists with commas stand in parentheses because the macro would otherwise split them
// into several arguments.
TEST(WindowKeys, TextGivesAsciiWithTheUsScanCode) {
  using V = std::vector<std::array<int, 2>>;
  // Shift changes the character but not the scan code: 'a' and 'A' both carry 0x1E, as '!' below
  // carries the 0x02 of the 1 key.
  EXPECT_EQ(Typed(SDLK_a, SDL_SCANCODE_A, 0, "a"), (V{{'a', 0x1E}}));
  EXPECT_EQ(Typed(SDLK_a, SDL_SCANCODE_A, KMOD_LSHIFT, "A"), (V{{'A', 0x1E}}));
  EXPECT_EQ(Typed(SDLK_SPACE, SDL_SCANCODE_SPACE, 0, " "), (V{{' ', 0x39}}));
  EXPECT_EQ(Typed(SDLK_1, SDL_SCANCODE_1, KMOD_LSHIFT, "!"), (V{{'!', 0x02}}));
  // A desktop layout decides the character; the US scan code goes with it.
  EXPECT_EQ(Typed(SDLK_z, SDL_SCANCODE_Y, 0, "z"), (V{{'z', 0x2C}}));
  // Keypad digits carry the keypad's scan codes.
  EXPECT_EQ(Typed(SDLK_KP_7, SDL_SCANCODE_KP_7, KMOD_NUM, "7"), (V{{'7', 0x47}}));
  // The main row's minus would be 0x0C; 0x4A shows that the keypad press was remembered until its
  // text came.
  EXPECT_EQ(Typed(SDLK_KP_MINUS, SDL_SCANCODE_KP_MINUS, 0, "-"), (V{{'-', 0x4A}}));
  // The Alt or Ctrl combination is the keystroke; the desktop's text for it
  // is not a second one.
  EXPECT_EQ(Typed(SDLK_x, SDL_SCANCODE_X, KMOD_LALT, "x"), (V{{0, 0x2D}}));
  // Ctrl and a letter give the letter's place in the alphabet, so A is 1. The "a" that follows
  // must be swallowed, or the list would have a second entry.
  EXPECT_EQ(Typed(SDLK_a, SDL_SCANCODE_A, KMOD_LCTRL, "a"), (V{{1, 0x1E}}));
  // The volume keys are the host's: no character of theirs reaches the PC.
  EXPECT_EQ(Typed(SDLK_EQUALS, SDL_SCANCODE_EQUALS, KMOD_LCTRL, "="), V{});
  EXPECT_EQ(Typed(SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, KMOD_LCTRL, "+"), V{});
  // AltGr characters are text.
  EXPECT_EQ(Typed(SDLK_q, SDL_SCANCODE_Q, KMOD_RALT, "@"), (V{{'@', 0x03}}));
  // Characters the US keyboard cannot type are dropped, ASCII around them kept.
  EXPECT_EQ(Typed(SDLK_e, SDL_SCANCODE_E, 0, "\xC3\xA9"), V{});
  // The euro sign is three bytes in UTF-8 and all of them must be skipped together. The literal is
  // split before the b because a hex escape takes every hex digit after it, and b is one.
  EXPECT_EQ(Typed(SDLK_e, SDL_SCANCODE_E, 0,
                  "a\xE2\x82\xAC"
                  "b"),
            (V{{'a', 0x1E}, {'b', 0x30}}));
}

// The scan code kept from a keypad press serves one character. Were it kept longer, later text
// would pass for keypad input.
TEST(WindowKeys, KeypadScanCodeIsUsedOnce) {
  host::WindowKeyMapper mapper;
  // With NumLock on the press stores nothing itself and just leaves its scan code for the text.
  mapper.KeyDown(SDLK_KP_5, SDL_SCANCODE_KP_5, KMOD_NUM);
  WindowKey typed[4];
  // A fatal check, as typed[0] is read next and holds a result only if Text wrote one.
  ASSERT_EQ(mapper.Text("5", typed, 4), 1);
  EXPECT_EQ(typed[0].scan, 0x4C);
  // Text that arrives without a key press of its own (an input method).
  ASSERT_EQ(mapper.Text("5", typed, 4), 1);
  // The 5 of the main row, the US keyboard's scan code for a character with no keypad press before
  // it.
  EXPECT_EQ(typed[0].scan, 0x06);
}

// ---- Geometry

TEST(WindowGeometry, PictureIsTheLargestCentred4To3) {
  struct Case {
    int w, h;
    host::PictureRect want;
  };
  // The tighter side sets the size and the rest is halved: 1000x600 gives 600 * 4 / 3 = 800 wide
  // and (1000 - 800) / 2 = 100 on the left. 320x200 pins the rounding: 266.67 becomes 267, and
  // half of the 53 left over becomes 26.
  const Case cases[] = {
      {1280, 960, {0, 0, 1280, 960}},     {1000, 600, {100, 0, 800, 600}},
      {1920, 1080, {240, 0, 1440, 1080}}, {800, 800, {0, 100, 800, 600}},
      {320, 200, {26, 0, 267, 200}},      {641, 480, {0, 0, 640, 480}},
  };
  for (const Case& c : cases) {
    host::PictureRect r = host::FitPicture(c.w, c.h);
    EXPECT_EQ(r.x, c.want.x) << c.w << "x" << c.h;
    EXPECT_EQ(r.y, c.want.y) << c.w << "x" << c.h;
    EXPECT_EQ(r.w, c.want.w) << c.w << "x" << c.h;
    EXPECT_EQ(r.h, c.want.h) << c.w << "x" << c.h;
  }
}

TEST(WindowGeometry, DefaultSizeIs1280x960OrTheLargestThatFits) {
  struct Case {
    int usableW, usableH, w, h;
  };
  // The height limits 1366x740 to 708 lines and the width limits 800x1280 to 800 * 3 / 4 = 600.
  // 1024x768 gives 980x735, that is 4 * 245 by 3 * 245, an exact 4:3. The last case is a floor:
  // 320x240 even where the usable area is smaller.
  const Case cases[] = {
      {1920, 1080, 1280, 960}, {1920, 1050, 1280, 960}, {1366, 740, 944, 708},
      {1024, 768, 980, 735},   {800, 1280, 800, 600},   {200, 200, 320, 240},
  };
  for (const Case& c : cases) {
    // Results come back through references; starting from 0 makes a size that was not set fail the
    // checks.
    int w = 0, h = 0;
    host::DefaultWindowSize(c.usableW, c.usableH, w, h);
    EXPECT_EQ(w, c.w) << c.usableW << "x" << c.usableH;
    EXPECT_EQ(h, c.h) << c.usableW << "x" << c.usableH;
    // The ratio by cross-multiplication, with no division to hide a pixel lost in rounding.
    EXPECT_EQ(w * 3, h * 4);
  }
}

}  // namespace
