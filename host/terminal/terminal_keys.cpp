#include "host/terminal/terminal_keys.h"

#include <cstdlib>

#include "host/terminal/cp437.h"
#include "platform/scan_codes.h"

namespace host {
namespace {

namespace s = keyboard::scan;

KeyEvent Extended(uint8_t scan) {
  return {0, scan, false};
}

// The final bytes that make a key of a CSI sequence (ESC [ ... final) or of
// an SS3 sequence (ESC O final), whatever their modifier parameters.
struct FinalKey {
  char final;
  uint8_t scan;
};
constexpr FinalKey kFinalKeys[] = {
    {'A', s::kUp},     {'B', s::kDown},   {'C', s::kRight}, {'D', s::kLeft},
    {'H', s::kHome},   {'F', s::kEnd},    {'P', s::kF1},    {'Q', s::kF1 + 1},
    {'R', s::kF1 + 2}, {'S', s::kF1 + 3}, {'Z', s::kTab},  // Shift+Tab
};

// ESC [ n ~: the editing keys (VT220 and the Linux console) and F1..F12.
struct NumberedKey {
  int number;
  uint8_t scan;
};
constexpr NumberedKey kNumberedKeys[] = {
    {1, s::kHome},     {2, s::kInsert},  {3, s::kDelete},  {4, s::kEnd},     {5, s::kPageUp},
    {6, s::kPageDown}, {7, s::kHome},    {8, s::kEnd},     {11, s::kF1},     {12, s::kF1 + 1},
    {13, s::kF1 + 2},  {14, s::kF1 + 3}, {15, s::kF1 + 4}, {17, s::kF1 + 5}, {18, s::kF1 + 6},
    {19, s::kF1 + 7},  {20, s::kF1 + 8}, {21, s::kF10},    {23, s::kF11},    {24, s::kF12},
};

bool FinalKeyOf(uint8_t final, uint8_t& scan) {
  for (const FinalKey& k : kFinalKeys) {
    if (static_cast<uint8_t>(k.final) == final) {
      scan = k.scan;
      return true;
    }
  }
  return false;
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
    out.push_back({keyboard::kEscCode, s::kEsc, false});
  } else if (state_ == State::kCsi && params_.empty()) {
    out.push_back(Extended(keyboard::ScanCodeOf('[')));  // Alt+[
  } else if (state_ == State::kSs3) {
    out.push_back(Extended(keyboard::ScanCodeOf('o')));  // Alt+O
  }
  state_ = State::kGround;
}

void KeyDecoder::Ground(uint8_t b, std::vector<KeyEvent>& out) {
  if (b == 0) return;  // NUL: no key of its own
  if (b == 3) {
    out.push_back({0, 0, true});
  } else if (b == 8 || b == 127) {
    out.push_back({8, s::kBackspace, false});
  } else if (b == 10 || b == 13) {
    out.push_back({13, s::kEnter, false});
  } else if (b == keyboard::kEscCode) {
    state_ = State::kEscape;
  } else if (b < 127) {
    out.push_back({b, keyboard::ScanCodeOf(b), false});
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
  uint8_t scan = 0;
  if (final == '~') {
    int number = std::atoi(params_.c_str());
    for (const NumberedKey& k : kNumberedKeys) {
      if (k.number == number) out.push_back(Extended(k.scan));
    }
  } else if (FinalKeyOf(final, scan)) {
    out.push_back(Extended(scan));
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
  uint8_t scan = 0;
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
        out.push_back({keyboard::kEscCode, s::kEsc, false});
      } else if (b >= 0x20 && b < 0x7F) {
        // Alt+key: the PC gives 0 and the key's scan code.
        state_ = State::kGround;
        if ((scan = keyboard::ScanCodeOf(b)) != 0) out.push_back(Extended(scan));
      } else {
        out.push_back({keyboard::kEscCode, s::kEsc, false});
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
        out.push_back(Extended(static_cast<uint8_t>(s::kF1 + (b - 'A'))));
      } else if (b < 0x20 || b >= 0x7F) {
        restart();
      } else {
        state_ = State::kGround;
      }
      return;
    case State::kSs3:
      if (b == 'M') {
        state_ = State::kGround;
        out.push_back({13, s::kEnter, false});  // keypad Enter
      } else if (FinalKeyOf(b, scan)) {
        state_ = State::kGround;
        out.push_back(Extended(scan));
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
