// The bytes a terminal sends for the keys typed there, as PC keystrokes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

// A keystroke for the BIOS buffer, or a Ctrl-Break.
struct KeyEvent {
  uint8_t ascii;
  uint8_t scan;
  bool isBreak;
  bool operator==(const KeyEvent&) const = default;
};

// Bytes typed on the terminal into PC keystrokes: ASCII keys with their scan
// codes, the escape sequences of cursor, editing and function keys as
// extended keys (0, scan code), Alt+key as its extended code, Ctrl-C as
// Ctrl-Break, UTF-8 characters of code page 437 as their code. A lone Esc is
// told from the start of a sequence by a short pause. Malformed input is
// dropped.
class KeyDecoder {
 public:
  static constexpr int64_t kEscapeWaitUs = 30000;

  void Feed(const uint8_t* bytes, size_t count, int64_t nowUs, std::vector<KeyEvent>& out);
  // Completes what waits for more bytes once the pause has passed.
  void Flush(int64_t nowUs, std::vector<KeyEvent>& out);
  // When Flush is due, or -1 when nothing waits.
  int64_t Deadline() const;

 private:
  enum class State { kGround, kEscape, kCsi, kCsiBracket, kSs3, kUtf8 };
  void Byte(uint8_t b, std::vector<KeyEvent>& out);
  void Ground(uint8_t b, std::vector<KeyEvent>& out);
  void EndCsi(uint8_t final, std::vector<KeyEvent>& out);
  void EndUtf8(std::vector<KeyEvent>& out);

  State state_ = State::kGround;
  int64_t since_ = 0;
  std::string params_;
  char32_t codePoint_ = 0;
  int need_ = 0, length_ = 0;
};

}  // namespace host
