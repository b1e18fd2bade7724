#include "demo/sound_dialog.h"

#include <cstring>
#include <string>

#include "music/player.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/keyboard.h"

SoundSettingsRecord SoundSettings = {};

namespace {

// The script's texts; the grave accents are character 96, as typed in 1996.
const char* const T1 = "Quorlax Promo - Vantor `96";
const char* const T2 =
    "Until I find out how to work out if you`re running in Windows, it leaves me to";
const char* const T3 = "say, \"This demo doesn`t run very well under Windows!\".";
const char* const T4 =
    "Is your PC graced with the wondrous Audio device that is a Soundcard? (Y/N) : ";
const char* const T5 = "Do you know your Soundcard well enough to tell me its settings? (Y/N) : ";
const char* const T6 =
    "Alrighty then, to prove your knowledge I will ask you three simple questions.";
const char* const T7 =
    "If you answer correctly, you will be granted the gift of sound, here goes...";
const char* const T8 = "Question 1, what flavour Soundcard do you own, is it...";
const char* const T9 = "         1) A SoundBlaster";
const char* const T10 = "         2) A SoundBlaster Pro";
const char* const T11 = "      or 3) A Gravis UltraSound";
const char* const T12 = "What is your answer?  Choose wisely now... (1-3) : ";
const char* const T13 =
    "Righto, question 2, what is the base address of your Soundcard?  (Remember to";
const char* const T14 = "to put the `$` prefix before hand if necesary, (Common)) : ";
const char* const T15 = "Next, question 3, what is the IRQ for your Soundcard (1-9) : ";
const char* const T16 = "Lastly question 4, what is your Soundcards DMA channel (1-9) : ";
const char* const T17 = "Lastly question 4, what is your Soundcards MIDI IRQ (1-9) : ";
const char* const T18 =
    "You really should get to know your soundcard more intimately, however all is";
const char* const T19 =
    "not lost, my demo can attempt to detect a-u-t-o-m-a-t-i-c-a-l-l-y where your";
const char* const T20 =
    "Soundcard is, (Your PC might hang, then again it might not, it`s all down to";
const char* const T21 = "lady luck).";
const char* const T22 =
    "Now we shall see if the path to true Audio fulfillment is yours, or if you are";
const char* const T23 = "just going to look a bit of a twat, press any key to reveal your fate...";
const char* const T24 =
    "No Soundcard!  Are you mad or at least poor, go buy one now!  Well after you";
const char* const T25 = "have watched my demo.  Make sure it is at least SoundBlaster compatible.";

// Reads keys one byte at a time until one of `accepted` comes (turned into
// its capital first when asked) and echoes it. Every other byte is thrown
// away unseen; the scan code of an extended key is a byte like any other, so
// Alt+N (0, 49) answers "1" as it did on the PC.
char KeyWait(const char* accepted, bool capital) {
  for (;;) {
    char key = static_cast<char>(keyboard::ReadKey());
    if (capital) key = console::UpCase(key);
    if (key != 0 && std::strchr(accepted, key) != nullptr) {
      console::WriteChar(key);
      return key;
    }
  }
}

void Print(const char* text) {
  console::Write(text);
}
void Line() {
  console::WriteLn();
}

// The number of a base address as the run-time library's numeric read knows
// it: an optional sign, then "$" and hexadecimal digits or decimal digits,
// worked out in 32 bits. Answers false for anything else.
bool ParseNumber(const std::string& text, int32_t& value) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  bool hex = i < text.size() && text[i] == '$';
  if (hex) i++;
  if (i == text.size()) return false;
  uint64_t magnitude = 0;
  for (; i < text.size(); i++) {
    char c = text[i];
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (hex && c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else if (hex && c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else {
      return false;
    }
    magnitude = magnitude * (hex ? 16 : 10) + static_cast<uint64_t>(digit);
    if (magnitude > (hex ? 0xFFFFFFFFull : 0x7FFFFFFFull)) return false;
  }
  auto bits = static_cast<uint32_t>(magnitude);
  if (negative) bits = 0u - bits;
  value = static_cast<int32_t>(bits);
  return true;
}

}  // namespace

uint16_t ReadBaseAddress() {
  // Blanks, control characters and line ends before the number are skipped,
  // reading further lines as needed.
  std::string line = console::ReadLn();
  size_t pos = 0;
  for (;;) {
    while (pos < line.size() && static_cast<uint8_t>(line[pos]) <= 32) pos++;
    if (pos < line.size()) break;
    line = console::ReadLn();
    pos = 0;
  }
  // The run of characters above 32, of which the first 32 count; the rest of
  // the line is dropped.
  constexpr size_t kNumberChars = 32;
  std::string number;
  for (; pos < line.size() && static_cast<uint8_t>(line[pos]) > 32; pos++) {
    if (number.size() < kNumberChars) number.push_back(line[pos]);
  }
  int32_t value = 0;
  if (!ParseNumber(number, value)) dos::RunError(dos::kInvalidNumericFormat);
  return static_cast<uint16_t>(static_cast<uint32_t>(value) & 0xFFFF);
}

void RunSoundDialog() {
  SoundSettings = {};
  Print(T1);
  Line();
  Line();
  Print(T2);
  Line();
  Print(T3);
  Line();
  Line();
  Print(T4);
  char answer = KeyWait("YN", true);
  Line();
  Line();
  if (answer == 'N') {
    Print(T24);
    Line();
    Print(T25);
    Line();
    keyboard::ReadKey();
    return;
  }
  SoundSettings.hasSoundCard = true;
  Print(T5);
  answer = KeyWait("YN", true);
  Line();
  Line();
  if (answer == 'Y') {
    Print(T6);
    Line();
    Print(T7);
    Line();
    Line();
    Print(T8);
    Line();
    Line();
    Print(T9);
    Line();
    Print(T10);
    Line();
    Print(T11);
    Line();
    Line();
    Print(T12);
    SoundSettings.cardKind = static_cast<uint16_t>(KeyWait("123", false) - '0');
    Line();
    Line();
    Print(T13);
    Line();
    Print(T14);
    do {
      SoundSettings.basePort = ReadBaseAddress();
    } while (SoundSettings.basePort == 0);
    Line();
    Print(T15);
    SoundSettings.irq = static_cast<uint8_t>(KeyWait("123456789", false) - '0');
    Line();
    Line();
    if (SoundSettings.cardKind == SoundBlaster) {
      SoundSettings.dmaOrMidiIrq = 1;
    } else {
      Print(SoundSettings.cardKind == SoundBlasterPro ? T16 : T17);
      SoundSettings.dmaOrMidiIrq = static_cast<uint8_t>(KeyWait("123456789", false) - '0');
      Line();
      Line();
    }
  } else {
    Print(T18);
    Line();
    Print(T19);
    Line();
    Print(T20);
    Line();
    Print(T21);
    Line();
    Line();
    SoundSettings.cardKind = AutoDetect;
  }
  Print(T22);
  Line();
  Print(T23);
  Line();
  keyboard::ReadKey();
}
