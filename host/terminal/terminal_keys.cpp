#include "host/terminal/terminal_keys.h"

#include <cstdlib>

#include "host/terminal/cp437.h"
#include "platform/keystrokes.h"
#include "platform/scan_codes.h"

namespace host {
namespace {

namespace key = keyboard::key;
using keyboard::Shift;

// The keystroke of a PC key pressed with no shift: terminals send the
// modifiers of cursor and function keys as parameters, which are not read.
KeyEvent Pressed(uint8_t pcKey, Shift shift = Shift::kNone) {
  keyboard::Keystroke k = keyboard::KeystrokeOf(pcKey, shift);
  return {k.ascii, k.scan, false};
}

// The final bytes that make a key of a CSI sequence (ESC [ ... final) or of
// an SS3 sequence (ESC O final), whatever their modifier parameters.
struct FinalKey {
  char final;
  uint8_t key;
  Shift shift;
};
constexpr FinalKey kFinalKeys[] = {
    {'A', key::kUp, Shift::kNone},     {'B', key::kDown, Shift::kNone},
    {'C', key::kRight, Shift::kNone},  {'D', key::kLeft, Shift::kNone},
    {'H', key::kHome, Shift::kNone},   {'F', key::kEnd, Shift::kNone},
    {'P', key::kF1, Shift::kNone},     {'Q', key::kF1 + 1, Shift::kNone},
    {'R', key::kF1 + 2, Shift::kNone}, {'S', key::kF1 + 3, Shift::kNone},
    {'Z', key::kTab, Shift::kShift},  // Shift+Tab
};

// ESC [ n ~: the editing keys (VT220 and the Linux console) and F1..F12.
struct NumberedKey {
  int number;
  uint8_t key;
};
constexpr NumberedKey kNumberedKeys[] = {
    {1, key::kHome},    {2, key::kInsert},   {3, key::kDelete},  {4, key::kEnd},
    {5, key::kPageUp},  {6, key::kPageDown}, {7, key::kHome},    {8, key::kEnd},
    {11, key::kF1},     {12, key::kF1 + 1},  {13, key::kF1 + 2}, {14, key::kF1 + 3},
    {15, key::kF1 + 4}, {17, key::kF1 + 5},  {18, key::kF1 + 6}, {19, key::kF1 + 7},
    {20, key::kF1 + 8}, {21, key::kF10},     {23, key::kF11},    {24, key::kF12},
};

bool FinalKeyOf(uint8_t final, KeyEvent& event) {
  for (const FinalKey& k : kFinalKeys) {
    if (static_cast<uint8_t>(k.final) == final) {
      event = Pressed(k.key, k.shift);
      return true;
    }
  }
  return false;
}

// Alt with the key that types `typed`: nothing when no key types it or the
// BIOS gives nothing for it.
void PushAlt(uint8_t typed, std::vector<KeyEvent>& out) {
  KeyEvent e = Pressed(keyboard::TypedKeystroke(typed).scan, Shift::kAlt);
  if (e.scan != 0) out.push_back(e);
}

}  // namespace

int64_t KeyDecoder::Deadline() const {
  return state_ == State::kGround ? -1 : since_ + kEscapeWaitUs;
}

void KeyDecoder::Feed(const uint8_t* bytes, size_t count, int64_t nowUs,
                      std::vector<KeyEvent>& out) {
  for (size_t i = 0; i < count; i++) Byte(bytes[i], out);
  since_ = nowUs;
}

void KeyDecoder::Flush(int64_t nowUs, std::vector<KeyEvent>& out) {
  if (state_ == State::kGround || nowUs < since_ + kEscapeWaitUs) return;
  if (state_ == State::kEscape) {
    out.push_back(Pressed(key::kEsc));
  } else if (state_ == State::kCsi && params_.empty()) {
    PushAlt('[', out);
  } else if (state_ == State::kSs3) {
    PushAlt('o', out);
  }
  state_ = State::kGround;
}

void KeyDecoder::Ground(uint8_t b, std::vector<KeyEvent>& out) {
  if (b == 0) return;  // NUL: no key of its own
  if (b == 3) {
    out.push_back({0, 0, true});
  } else if (b == 8 || b == 127) {
    out.push_back(Pressed(key::kBackspace));
  } else if (b == 10 || b == 13) {
    out.push_back(Pressed(key::kEnter));
  } else if (b == keyboard::kEscCode) {
    state_ = State::kEscape;
  } else if (b < 127) {
    out.push_back({b, keyboard::TypedKeystroke(b).scan, false});
  } else if (b >= 0xC2 && b <= 0xF4) {
    length_ = b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    need_ = length_ - 1;
    codePoint_ = b & (0x7F >> length_);
    state_ = State::kUtf8;
  }
  // Other bytes are no start of anything: dropped.
}

void KeyDecoder::EndCsi(uint8_t final, std::vector<KeyEvent>& out) {
  // Keys have only digits and semicolons for parameters; the rest are replies
  // and reports that no key makes.
  if (params_.find_first_not_of("0123456789;") != std::string::npos) return;
  KeyEvent event{};
  if (final == '~') {
    int number = std::atoi(params_.c_str());
    for (const NumberedKey& k : kNumberedKeys) {
      if (k.number == number) out.push_back(Pressed(k.key));
    }
  } else if (FinalKeyOf(final, event)) {
    out.push_back(event);
  }
}

void KeyDecoder::EndUtf8(std::vector<KeyEvent>& out) {
  static constexpr char32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
  bool valid = codePoint_ >= kLeast[length_] && codePoint_ <= 0x10FFFF &&
               !(codePoint_ >= 0xD800 && codePoint_ <= 0xDFFF);
  int code = valid ? UnicodeToCp437(codePoint_) : -1;
  // Only the code page's upper half: a typed smiley is no control key.
  if (code >= 0x80) out.push_back({static_cast<uint8_t>(code), 0, false});
}

void KeyDecoder::Byte(uint8_t b, std::vector<KeyEvent>& out) {
  // A byte that cannot go on a sequence ends it and counts on its own.
  auto restart = [&] {
    state_ = State::kGround;
    Ground(b, out);
  };
  KeyEvent event{};
  switch (state_) {
    case State::kGround:
      Ground(b, out);
      return;
    case State::kEscape:
      if (b == '[') {
        state_ = State::kCsi;
        params_.clear();
      } else if (b == 'O') {
        state_ = State::kSs3;
      } else if (b == keyboard::kEscCode) {
        out.push_back(Pressed(key::kEsc));
      } else if (b >= 0x20 && b < 0x7F) {
        // Alt+key: the BIOS's keystroke for Alt with that key.
        state_ = State::kGround;
        PushAlt(b, out);
      } else {
        out.push_back(Pressed(key::kEsc));
        restart();
      }
      return;
    case State::kCsi:
      if (b >= 0x20 && b <= 0x3F) {
        // A runaway sequence is kept short; it ends as nothing.
        params_ += params_.size() < 16 ? static_cast<char>(b) : '!';
      } else if (b == '[' && params_.empty()) {
        state_ = State::kCsiBracket;  // the Linux console's F1..F5
      } else if (b >= 0x40 && b <= 0x7E) {
        state_ = State::kGround;
        EndCsi(b, out);
      } else {
        restart();
      }
      return;
    case State::kCsiBracket:
      if (b >= 'A' && b <= 'E') {
        state_ = State::kGround;
        out.push_back(Pressed(static_cast<uint8_t>(key::kF1 + (b - 'A'))));
      } else if (b < 0x20 || b >= 0x7F) {
        restart();
      } else {
        state_ = State::kGround;
      }
      return;
    case State::kSs3:
      if (b == 'M') {
        state_ = State::kGround;
        out.push_back(Pressed(key::kEnter));  // keypad Enter
      } else if (FinalKeyOf(b, event)) {
        state_ = State::kGround;
        out.push_back(event);
      } else if (b < 0x20 || b >= 0x7F) {
        restart();
      } else {
        state_ = State::kGround;
      }
      return;
    case State::kUtf8:
      if ((b & 0xC0) != 0x80) {
        restart();  // the broken character is dropped
      } else {
        codePoint_ = codePoint_ << 6 | (b & 0x3F);
        if (--need_ == 0) {
          state_ = State::kGround;
          EndUtf8(out);
        }
      }
      return;
  }
}

}  // namespace host
