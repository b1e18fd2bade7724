// The keys typed on a terminal as PC keystrokes: ASCII with scan codes,
// escape sequences as extended keys, the lone Esc, UTF-8, and input that is
// no key at all.
#include "host/terminal/terminal_keys.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/keyboard.h"

namespace {

std::vector<host::KeyEvent> Decode(const std::string& bytes) {
  host::KeyDecoder d;
  std::vector<host::KeyEvent> out;
  d.Feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), 0, out);
  d.Flush(host::KeyDecoder::kEscapeWaitUs, out);
  EXPECT_EQ(d.Deadline(), -1);
  return out;
}

using Keys = std::vector<host::KeyEvent>;
host::KeyEvent K(uint8_t ascii, uint8_t scan) {
  return {ascii, scan, false};
}
host::KeyEvent X(uint8_t scan) {
  return {0, scan, false};
}
const host::KeyEvent kBreak{0, 0, true};

TEST(TerminalKeys, BytesBecomePcKeystrokes) {
  namespace s = keyboard::scan;
  struct Case {
    std::string bytes;
    Keys keys;
  } cases[] = {
      {"a", {K('a', 0x1E)}},
      {"Y1$", {K('Y', 0x15), K('1', 0x02), K('$', 0x05)}},
      {"\r", {K(13, s::kEnter)}},
      {"\n", {K(13, s::kEnter)}},
      {"\x7f", {K(8, s::kBackspace)}},
      {"\b", {K(8, s::kBackspace)}},
      {"\t", {K(9, s::kTab)}},
      {"\x01", {K(1, 0x1E)}},
      {"\x03", {kBreak}},
      {std::string("\0", 1), {}},
      {"\x1b", {K(27, s::kEsc)}},
      {"\x1b\x1b", {K(27, s::kEsc), K(27, s::kEsc)}},
      {"\x1b[A\x1b[B\x1b[C\x1b[D", {X(s::kUp), X(s::kDown), X(s::kRight), X(s::kLeft)}},
      {"\x1bOA\x1bOD", {X(s::kUp), X(s::kLeft)}},
      {"\x1b[1;5A", {X(s::kUp)}},
      {"\x1b[H\x1b[F\x1bOH\x1bOF", {X(s::kHome), X(s::kEnd), X(s::kHome), X(s::kEnd)}},
      {"\x1b[1~\x1b[4~\x1b[7~\x1b[8~", {X(s::kHome), X(s::kEnd), X(s::kHome), X(s::kEnd)}},
      {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~",
       {X(s::kInsert), X(s::kDelete), X(s::kPageUp), X(s::kPageDown)}},
      {"\x1bOP\x1bOQ\x1bOR\x1bOS", {X(0x3B), X(0x3C), X(0x3D), X(0x3E)}},
      {"\x1b[11~\x1b[15~\x1b[17~\x1b[21~", {X(0x3B), X(0x3F), X(0x40), X(0x44)}},
      {"\x1b[23~\x1b[24~", {X(s::kF11), X(s::kF12)}},
      {"\x1b[[A\x1b[[E", {X(0x3B), X(0x3F)}},
      {"\x1b[1;2P", {X(0x3B)}},
      {"\x1bOM", {K(13, s::kEnter)}},
      {"\x1bx\x1bN", {X(0x2D), X(0x31)}},  // Alt+X, Alt+N
      {"\x1b[", {X(0x1A)}},                // Alt+[
      {"\x1bO", {X(0x18)}},                // Alt+O
      {"ab\x1b[Acd", {K('a', 0x1E), K('b', 0x30), X(s::kUp), K('c', 0x2E), K('d', 0x20)}},
      {"\x1b[1\r", {K(13, s::kEnter)}},  // a sequence cut short by a key
      {"\x1b\r", {K(27, s::kEsc), K(13, s::kEnter)}},
      // UTF-8: the code page's characters arrive as their codes.
      {"\xc3\xa9", {K(0x82, 0)}},
      {"\xe2\x96\x91", {K(0xB0, 0)}},
      {"\xc2\xa0", {K(0xFF, 0)}},
      {"\xe2\x82\xac", {}},  // the euro sign is not in the code page
      {"\xe2\x98\xba", {}},  // nor does a smiley type Ctrl-A
      {"\xf0\x9f\x98\x80y", {K('y', 0x15)}},
      // Malformed input is dropped.
      {"\xff\xfe\x80\xbf", {}},
      {"\xc3(", {K('(', 0x0A)}},
      {"\xe2\x82"
       "a",
       {K('a', 0x1E)}},
      {"\xc0\xaf", {}},
      {"\xe0\x80\xaf", {}},
      {"\xed\xa0\x80", {}},
      {"\xf4\x90\x80\x80", {}},
      {"\xc3", {}},
      {"\x1b[999;999;999X", {}},
      {"\x1b[?1;2c", {}},
      {"\x1b[<0;10;5M", {}},
      {"\x1b[200~", {}},
      {"\x1b[" + std::string(200, '9') + "~n", {K('n', 0x31)}},
      {"\x1b[[z", {}},
      {"\x1bO\x7f", {K(8, s::kBackspace)}},
  };
  for (const Case& c : cases) {
    Keys got = Decode(c.bytes);
    ASSERT_EQ(got.size(), c.keys.size()) << testing::PrintToString(c.bytes);
    for (size_t i = 0; i < got.size(); i++) {
      EXPECT_EQ(got[i], c.keys[i]) << testing::PrintToString(c.bytes) << " key " << i << ": "
                                   << int(got[i].ascii) << "/" << int(got[i].scan);
    }
  }
}

// A lone Esc is told from a sequence by a pause of 30 ms after the last byte.
TEST(TerminalKeys, LoneEscAfterThePause) {
  host::KeyDecoder d;
  std::vector<host::KeyEvent> out;
  const uint8_t esc = 0x1B;
  d.Feed(&esc, 1, 1000, out);
  EXPECT_EQ(d.Deadline(), 1000 + host::KeyDecoder::kEscapeWaitUs);
  d.Flush(1000 + host::KeyDecoder::kEscapeWaitUs - 1, out);
  EXPECT_TRUE(out.empty());
  const uint8_t rest[] = {'[', 'B'};
  d.Feed(rest, 2, 20000, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0], X(keyboard::scan::kDown));
  out.clear();
  d.Feed(&esc, 1, 50000, out);
  d.Flush(50000 + host::KeyDecoder::kEscapeWaitUs, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0], K(27, keyboard::scan::kEsc));
  EXPECT_EQ(d.Deadline(), -1);
}

// No byte stream breaks the decoder: random bytes, escape-heavy noise.
TEST(TerminalKeys, NoiseNeverBreaksTheDecoder) {
  std::mt19937 rng(96);
  host::KeyDecoder d;
  std::vector<host::KeyEvent> out;
  for (int round = 0; round < 2000; round++) {
    uint8_t bytes[64];
    for (uint8_t& b : bytes) {
      uint32_t r = rng();
      b = r % 5 == 0 ? 0x1B : r % 7 == 0 ? '[' : static_cast<uint8_t>(r >> 8);
    }
    d.Feed(bytes, sizeof bytes, round * 1000, out);
    for (const host::KeyEvent& e : out) {
      if (e.ascii == 0 && !e.isBreak) {
        EXPECT_NE(e.scan, 0);
      }
    }
    out.clear();
  }
  d.Flush(1LL << 40, out);
  const uint8_t y = 'y';
  out.clear();
  d.Feed(&y, 1, 1LL << 41, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0], K('y', 0x15));
}

}  // namespace
