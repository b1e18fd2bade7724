// The sound-card dialog on the headless PC: every path of the script, the
// texts as they stand on the text page, the answers in SoundSettings, and the
// forms of the base address.
#include "demo/sound_dialog.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/support/machine.h"

namespace {

// The script's texts as the user reads them (grave accents are code 96).
const std::string T1 = "Quorlax Promo - Vantor `96";
const std::string T2 =
    "Until I find out how to work out if you`re running in Windows, it leaves me to";
const std::string T3 = "say, \"This demo doesn`t run very well under Windows!\".";
const std::string T4 =
    "Is your PC graced with the wondrous Audio device that is a Soundcard? (Y/N) : ";
const std::string T5 = "Do you know your Soundcard well enough to tell me its settings? (Y/N) : ";
const std::string T6 =
    "Alrighty then, to prove your knowledge I will ask you three simple questions.";
const std::string T7 =
    "If you answer correctly, you will be granted the gift of sound, here goes...";
const std::string T8 = "Question 1, what flavour Soundcard do you own, is it...";
const std::string T9 = "         1) A SoundBlaster";
const std::string T10 = "         2) A SoundBlaster Pro";
const std::string T11 = "      or 3) A Gravis UltraSound";
const std::string T12 = "What is your answer?  Choose wisely now... (1-3) : ";
const std::string T13 =
    "Righto, question 2, what is the base address of your Soundcard?  (Remember to";
const std::string T14 = "to put the `$` prefix before hand if necesary, (Common)) : ";
const std::string T15 = "Next, question 3, what is the IRQ for your Soundcard (1-9) : ";
const std::string T16 = "Lastly question 4, what is your Soundcards DMA channel (1-9) : ";
const std::string T17 = "Lastly question 4, what is your Soundcards MIDI IRQ (1-9) : ";
const std::string T18 =
    "You really should get to know your soundcard more intimately, however all is";
const std::string T19 =
    "not lost, my demo can attempt to detect a-u-t-o-m-a-t-i-c-a-l-l-y where your";
const std::string T20 =
    "Soundcard is, (Your PC might hang, then again it might not, it`s all down to";
const std::string T21 = "lady luck).";
const std::string T22 =
    "Now we shall see if the path to true Audio fulfillment is yours, or if you are";
const std::string T23 = "just going to look a bit of a twat, press any key to reveal your fate...";
const std::string T24 =
    "No Soundcard!  Are you mad or at least poor, go buy one now!  Well after you";
const std::string T25 = "have watched my demo.  Make sure it is at least SoundBlaster compatible.";

using Lines = std::vector<std::string>;

// Typed text as a key script: one key per character, Enter for '\r'.
std::string Typed(const std::string& text) {
  std::string keys;
  for (char c : text) {
    if (!keys.empty()) keys += ",";
    if (c == '\r') {
      keys += "enter";
    } else if (c == ' ') {
      keys += "space";
    } else if (c == ',') {
      keys += "comma";
    } else if (c == '\t') {
      keys += "tab";
    } else {
      keys += c;
    }
  }
  return keys;
}

std::string PageRow(int row) {
  const uint8_t* cells = vga::TextMemory() + row * 160;
  std::string text;
  for (int c = 0; c < 80; c++) text += static_cast<char>(cells[c * 2]);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

std::string Trimmed(const std::string& text) {
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// The page shows the conversation's last lines (the top ones scrolled away;
// a line longer than the page runs on in the next row) and the cursor waits
// at the start of the row after them.
void ExpectConversation(const Lines& lines) {
  Lines rows;
  for (const std::string& line : lines) {
    for (size_t at = 0; at <= line.size(); at += 80) rows.push_back(Trimmed(line.substr(at, 80)));
  }
  uint32_t top = console::Scrolls();
  for (int r = 0; r < 25; r++) {
    size_t i = top + static_cast<size_t>(r);
    EXPECT_EQ(PageRow(r), i < rows.size() ? rows[i] : "") << "page row " << r;
  }
  EXPECT_EQ(console::WhereX(), 1);
  EXPECT_EQ(top + static_cast<uint32_t>(console::WhereY()) - 1, rows.size());
}

Lines Opening(char answer) {
  return {T1, "", T2, T3, "", T4 + answer, ""};
}

Lines Join(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const Lines kFate = {T22, T23};

int RunDialog(const std::string& keys) {
  ResetPc(keys);
  return ExitCodeOf([] { RunSoundDialog(); });
}

TEST(SoundDialog, TextsHaveTheirLengths) {
  const std::pair<const std::string*, size_t> texts[] = {
      {&T1, 26},  {&T2, 78},  {&T3, 54},  {&T4, 78},  {&T5, 72},  {&T6, 77},  {&T7, 76},
      {&T8, 55},  {&T9, 26},  {&T10, 30}, {&T11, 31}, {&T12, 51}, {&T13, 77}, {&T14, 59},
      {&T15, 61}, {&T16, 63}, {&T17, 60}, {&T18, 76}, {&T19, 76}, {&T20, 76}, {&T21, 11},
      {&T22, 78}, {&T23, 72}, {&T24, 76}, {&T25, 72}};
  for (const auto& [text, length] : texts) EXPECT_EQ(text->size(), length) << *text;
}

TEST(SoundDialog, NoSoundCard) {
  ASSERT_EQ(RunDialog("n,x"), -1);
  ExpectConversation(Join(Opening('N'), {T24, T25}));
  EXPECT_FALSE(SoundSettings.hasSoundCard);
  EXPECT_EQ(SoundSettings.cardKind, 0);
  EXPECT_EQ(SoundSettings.basePort, 0);
  EXPECT_EQ(SoundSettings.irq, 0);
  EXPECT_EQ(SoundSettings.dmaOrMidiIrq, 0);
  EXPECT_EQ(keyboard::Waiting(), 0);
}

TEST(SoundDialog, CardButNoSettingsDetectsAutomatically) {
  ASSERT_EQ(RunDialog("y,n,x"), -1);
  ExpectConversation(Join(Join(Opening('Y'), {T5 + "N", "", T18, T19, T20, T21, ""}), kFate));
  EXPECT_TRUE(SoundSettings.hasSoundCard);
  EXPECT_EQ(SoundSettings.cardKind, 0);
  EXPECT_EQ(SoundSettings.basePort, 0);
  EXPECT_EQ(SoundSettings.irq, 0);
  EXPECT_EQ(SoundSettings.dmaOrMidiIrq, 0);
}

// The four questions: T16 for the Pro, T17 for the UltraSound, none for the
// plain SoundBlaster, whose channel is 1.
TEST(SoundDialog, EachCardKindAsksItsQuestions) {
  struct Case {
    char kind;
    const char* fourth;  // the typed answer to question 4, if asked
    const std::string* text;
    uint8_t dmaOrMidiIrq;
  } cases[] = {{'1', nullptr, nullptr, 1}, {'2', "5", &T16, 5}, {'3', "9", &T17, 9}};
  for (const Case& c : cases) {
    std::string keys = std::string("y,y,") + c.kind + "," + Typed("$220\r") + ",7";
    if (c.fourth) keys += std::string(",") + c.fourth;
    keys += ",x";
    ASSERT_EQ(RunDialog(keys), -1) << c.kind;
    Lines want = Join(Opening('Y'), {T5 + "Y", "", T6, T7, "", T8, "", T9, T10, T11, "",
                                     T12 + c.kind, "", T13, T14 + "$220", "", T15 + "7", ""});
    if (c.text) want = Join(want, {*c.text + c.fourth, ""});
    ExpectConversation(Join(want, kFate));
    EXPECT_TRUE(SoundSettings.hasSoundCard);
    EXPECT_EQ(SoundSettings.cardKind, c.kind - '0');
    EXPECT_EQ(SoundSettings.basePort, 0x220);
    EXPECT_EQ(SoundSettings.irq, 7);
    EXPECT_EQ(SoundSettings.dmaOrMidiIrq, c.dmaOrMidiIrq);
  }
}

// Keys that a wait does not accept print nothing and change nothing, also the
// two halves of an extended key.
TEST(SoundDialog, KeyWaitsIgnoreOtherKeys) {
  std::string keys =
      "x,1,up,f1,enter,esc,y,"  // first question
      "q,0,del,space,Y,"        // second question (capital accepted as is)
      "0,4,a,y,right,2,"        // question 1
      + Typed("$220\r") +
      ",0,a,left,3,"  // question 3
      "0,n,pgdn,8,"   // question 4
      "up";           // any key: an extended one will do
  ASSERT_EQ(RunDialog(keys), -1);
  ExpectConversation(Join(Join(Opening('Y'), {T5 + "Y",     "",  T6,        T7, "",        T8, "",
                                              T9,           T10, T11,       "", T12 + "2", "", T13,
                                              T14 + "$220", "",  T15 + "3", "", T16 + "8", ""}),
                          kFate));
  EXPECT_EQ(SoundSettings.cardKind, 2);
  EXPECT_EQ(SoundSettings.irq, 3);
  EXPECT_EQ(SoundSettings.dmaOrMidiIrq, 8);
  // The dialog read the 0 of the extended key; its scan code still waits.
  EXPECT_EQ(keyboard::Waiting(), 1);
}

// The base address through the whole dialog: what is typed, what the page
// shows after the prompt (lines of their own when the address is asked
// again), and the value.
TEST(SoundDialog, BaseAddressForms) {
  struct Case {
    const char* typed;
    Lines shown;  // from the prompt's line on
    uint16_t port;
  } cases[] = {
      {"$220\r", {T14 + "$220"}, 544},
      {"544\r", {T14 + "544"}, 544},
      {"$2A0\r", {T14 + "$2A0"}, 672},
      {"$2a0\r", {T14 + "$2a0"}, 672},
      {"$10220\r", {T14 + "$10220"}, 544},
      {"-1\r", {T14 + "-1"}, 65535},
      {"+544\r", {T14 + "+544"}, 544},
      {"-$10\r", {T14 + "-$10"}, 65520},
      {"$FFFFFFFF\r", {T14 + "$FFFFFFFF"}, 65535},
      {"2147483647\r", {T14 + "2147483647"}, 65535},
      {"0\r$220\r", {T14 + "0", "$220"}, 544},
      {"$10000\r-0\r544\r", {T14 + "$10000", "-0", "544"}, 544},
      {"0 $220\r544\r", {T14 + "0 $220", "544"}, 544},
      {"\r  \r$220\r", {T14, "  ", "$220"}, 544},
      {"  $220   word\r", {T14 + "  $220   word"}, 544},
      // A Tab stays in the line and ends the number like a blank.
      {"2\t20\r", {T14 + "2\t20"}, 2},
      // Of a run of more than 32 characters only the first 32 count.
      {"00000000000000000000000000000544000\r", {T14 + "00000000000000000000000000000544000"}, 544},
      {"00000000000000000000000000000544xyz\r", {T14 + "00000000000000000000000000000544xyz"}, 544},
      // The line editor: Backspace takes one character back, Esc the line.
      {"54x\b4\r", {T14 + "544"}, 544},
      {"999\x1b$220\r", {T14 + "$220"}, 544},
  };
  for (const Case& c : cases) {
    std::string keys = "y,y,1,";
    for (const char* p = c.typed; *p; p++) {
      if (p != c.typed) keys += ",";
      keys += *p == '\b' ? "backspace" : *p == '\x1b' ? "esc" : Typed({*p});
    }
    keys += ",5,x";
    ASSERT_EQ(RunDialog(keys), -1) << c.typed;
    Lines want = Join(Opening('Y'),
                      {T5 + "Y", "", T6, T7, "", T8, "", T9, T10, T11, "", T12 + "1", "", T13});
    want = Join(Join(want, c.shown), {"", T15 + "5", ""});
    ExpectConversation(Join(want, kFate));
    EXPECT_EQ(SoundSettings.basePort, c.port) << c.typed;
  }
}

// Not a number: run-time error 106 right below the typed line, nothing after
// it, exit code 106.
TEST(SoundDialog, BaseAddressThatIsNoNumberStopsWith106) {
  const char* cases[] = {"$",   "+",   "-",   "220h",       "0x220",      "$G",   "1.5",
                         "--1", "+-5", "$-1", "2147483648", "$100000000", "12,5", "$ 220"};
  for (const char* typed : cases) {
    std::string keys = "y,y,3," + Typed(std::string(typed) + "\r") + ",5,5,x";
    ASSERT_EQ(RunDialog(keys), 106) << typed;
    int row = console::WhereY() - 1;
    ASSERT_GE(row, 2);
    EXPECT_EQ(PageRow(row - 2), Trimmed(T14 + typed));
    EXPECT_TRUE(std::regex_match(PageRow(row - 1),
                                 std::regex("Runtime error 106 at [0-9A-F]{4}:[0-9A-F]{4}\\.")))
        << PageRow(row - 1);
    EXPECT_EQ(PageRow(row), "");
    EXPECT_EQ(console::WhereX(), 1);
  }
}

// Ctrl-Break at a key wait and in the line input: "^C" at the cursor, the
// line ended, exit code 255.
TEST(SoundDialog, CtrlBreakEndsTheDialog) {
  struct Case {
    const char* keys;
    std::string row;  // the row with the caret and the C
    int above;        // how far above the cursor's row it is
  } cases[] = {
      {"ctrl-c", T4 + "^C", 2},  // 78 + 2 characters fill the row
      {"y,ctrl-c", T5 + "^C", 1},
      {"y,y,2,$,ctrl-c", T14 + "$^C", 1},
      {"n,ctrl-break", "^C", 1},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(RunDialog(c.keys), 255) << c.keys;
    int row = console::WhereY() - 1;
    EXPECT_EQ(PageRow(row - c.above), c.row) << c.keys;
    EXPECT_EQ(PageRow(row), "");
    EXPECT_EQ(console::WhereX(), 1);
  }
}

}  // namespace
