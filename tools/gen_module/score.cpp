#include "score.h"

#include <cctype>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "synth.h"

namespace {

// Instruments, numbered as in the module.
enum : int {
  kKick = 1,
  kSnare,
  kClosedHat,
  kOpenHat,
  kBass,
  kLead,
  kPluck,
  kPadMinor,
  kPadMajor,
};

// The MIDI note each pitched instrument sounds at period 428.
constexpr int kBassAtC2 = 36;   // C2
constexpr int kLeadAtC2 = 60;   // C4
constexpr int kPluckAtC2 = 60;  // C4
constexpr int kPadAtC2 = 60;    // C4

constexpr int kDrums = 0, kBassChannel = 1, kMelody = 2, kChords = 3;

// Only effects that every tracker since Noisetracker knows. A module with a restart position is
// read as a Noisetracker module, which has neither the extended commands nor tempo changes, so
// the tune keeps the default speed 6 at 125 beats per minute and cuts notes with volume 0.
constexpr int kArpeggio = 0x0, kVibrato = 0x4, kJump = 0xB, kVolume = 0xC;

// MIDI note number of a name such as "A4", "C#5" or "Bb3".
int ParseNote(const std::string& name) {
  static const int semitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (name.size() < 2 || name[0] < 'A' || name[0] > 'G')
    throw std::runtime_error("bad note " + name);
  int value = semitone[name[0] - 'A'];
  std::size_t at = 1;
  if (name[at] == '#')
    ++value, ++at;
  else if (name[at] == 'b')
    --value, ++at;
  if (at + 1 != name.size() || !std::isdigit(static_cast<unsigned char>(name[at])))
    throw std::runtime_error("bad note " + name);
  return value + 12 * (name[at] - '0' + 1);
}

std::vector<std::string> Tokens(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> tokens;
  for (std::string t; in >> t;) tokens.push_back(t);
  return tokens;
}

void PutNote(Pattern& p, int row, int channel, int instrument, int midi, int pitchAtC2) {
  int note = midi - pitchAtC2 + 12;
  int period = PeriodOf(note);
  if (period == 0) throw std::runtime_error("note out of the tracker's three octaves");
  Cell& c = p.rows[row][channel];
  c.instrument = instrument;
  c.period = period;
}

void PutDrum(Pattern& p, int row, int instrument, int note) {
  Cell& c = p.rows[row][kDrums];
  c.instrument = instrument;
  c.period = PeriodOf(note);
}

void PutEffect(Pattern& p, int row, int channel, int effect, int param) {
  Cell& c = p.rows[row][channel];
  c.effect = effect;
  c.param = param;
}

// A chord of the progression: the bass's root, the root of the arpeggio and the pad, and
// whether it is minor.
struct Chord {
  int bassRoot;  // MIDI, low octave
  int root;      // MIDI
  bool minor;
};

const Chord kAm{33, 57, true};
const Chord kF{29, 53, false};
const Chord kC{36, 60, false};
const Chord kG{31, 55, false};
const Chord kDm{38, 62, true};
const Chord kE{28, 52, false};

using Bars = std::vector<Chord>;  // four chords, one per bar
const Bars kVerse{kAm, kF, kC, kG};
const Bars kBridge{kDm, kAm, kF, kE};
const Bars kTurn{kAm, kF, kC, kE};

// Drums: one bar of sixteen symbols. K kick, S snare, s soft snare, h closed hat, o open hat,
// . nothing.
void PutDrums(Pattern& p, int bar, const std::string& steps) {
  for (int i = 0; i < 16; ++i) {
    int row = bar * 16 + i;
    switch (steps.at(i)) {
      case 'K':
        PutDrum(p, row, kKick, kDrumNote);
        break;
      case 'S':
        PutDrum(p, row, kSnare, kDrumNote);
        break;
      case 's':
        PutDrum(p, row, kSnare, kDrumNote);
        PutEffect(p, row, kDrums, kVolume, 0x20);
        break;
      case 'h':
        PutDrum(p, row, kClosedHat, kHatNote);
        break;
      case 'o':
        PutDrum(p, row, kOpenHat, kHatNote);
        break;
      case '.':
        break;
      default:
        throw std::runtime_error("bad drum step");
    }
  }
}

// Bass: one bar of sixteen symbols over the bar's chord. R root, O octave, F fifth, . hold.
void PutBass(Pattern& p, int bar, const Chord& chord, const std::string& steps) {
  for (int i = 0; i < 16; ++i) {
    int row = bar * 16 + i;
    char s = steps.at(i);
    if (s == '.') continue;
    int midi = chord.bassRoot + (s == 'O' ? 12 : s == 'F' ? 7 : 0);
    if (s != 'R' && s != 'O' && s != 'F') throw std::runtime_error("bad bass step");
    PutNote(p, row, kBassChannel, kBass, midi, kBassAtC2);
  }
}

// Arpeggio chords: the pluck restruck on every x of the rhythm, the chord's third and fifth
// played as the tracker arpeggio on every row.
void PutArpeggio(Pattern& p, int bar, const Chord& chord, const std::string& rhythm) {
  int param = chord.minor ? 0x37 : 0x47;
  for (int i = 0; i < 16; ++i) {
    int row = bar * 16 + i;
    if (rhythm.at(i) == 'x') PutNote(p, row, kChords, kPluck, chord.root, kPluckAtC2);
    PutEffect(p, row, kChords, kArpeggio, param);
  }
}

void PutPad(Pattern& p, int bar, int channel, const Chord& chord, int octave = 0) {
  PutNote(p, bar * 16, channel, chord.minor ? kPadMinor : kPadMajor, chord.root + 12 * octave,
          kPadAtC2);
}

// A melody line for the lead: one token per row, a note name to strike, "." to hold, "-" to
// cut. Held notes take a gentle vibrato from their fourth row on.
void PutMelody(Pattern& p, int firstRow, const std::string& line, int channel = kMelody) {
  std::vector<std::string> tokens = Tokens(line);
  int held = 0;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    int row = firstRow + static_cast<int>(i);
    const std::string& t = tokens[i];
    if (t == ".") {
      if (++held >= 3) PutEffect(p, row, channel, kVibrato, 0x43);
    } else if (t == "-") {
      PutEffect(p, row, channel, kVolume, 0);
      held = -kRows;  // no vibrato on silence
    } else {
      PutNote(p, row, channel, kLead, ParseNote(t), kLeadAtC2);
      held = 0;
    }
  }
}

constexpr const char* kBeat = "K.h.S.h.K.hKS.h.";
constexpr const char* kBeatOpen = "K.o.S.o.K.oKS.oh";
constexpr const char* kFloor = "K.h.K.h.K.h.K.h.";
constexpr const char* kFill = "K.h.S.s.KsS.SsSS";
constexpr const char* kPump = "R.O.R.O.R.O.R.O.";
constexpr const char* kDrive = "R.ORR.ORR.ORR.OF";
constexpr const char* kEighths = "x.x.x.x.x.x.x.x.";

// The full band over four bars: beat, bass, arpeggio; the lead or the pad on channel 3.
void PutGroove(Pattern& p, const Bars& bars, const char* beat, const char* bass, const char* arp) {
  for (int bar = 0; bar < 4; ++bar) {
    PutDrums(p, bar, beat);
    PutBass(p, bar, bars[bar], bass);
    PutArpeggio(p, bar, bars[bar], arp);
  }
}

Pattern IntroCalm() {
  Pattern p;
  for (int bar = 0; bar < 4; ++bar) PutPad(p, bar, kMelody, kVerse[bar]);
  // The same chords an octave up on the other side, until the arpeggio takes that channel over.
  for (int bar = 0; bar < 2; ++bar) PutPad(p, bar, kChords, kVerse[bar], 1);
  for (int bar = 2; bar < 4; ++bar) {
    PutArpeggio(p, bar, kVerse[bar], kEighths);
    PutDrums(p, bar, bar == 2 ? "..h...h...h...h." : "..h...h...h.h.hh");
  }
  return p;
}

Pattern IntroRise() {
  Pattern p;
  for (int bar = 0; bar < 4; ++bar) {
    PutPad(p, bar, kMelody, kVerse[bar]);
    PutBass(p, bar, kVerse[bar], kPump);
    PutArpeggio(p, bar, kVerse[bar], kEighths);
    PutDrums(p, bar, bar < 3 ? kFloor : "K.h.K.h.S.S.SSSS");
  }
  return p;
}

Pattern Groove() {
  Pattern p;
  PutGroove(p, kVerse, kBeat, kPump, kEighths);
  for (int bar = 0; bar < 4; ++bar) PutPad(p, bar, kMelody, kVerse[bar]);
  return p;
}

const char* kThemeA1 =
    "A4 . . C5 . . E5 . A5 . . . G5 . E5 . "
    "F5 . . . E5 . . . C5 . . . A4 . C5 . "
    "E5 . . G5 . . E5 . D5 . . . C5 . D5 . "
    "D5 . . . . . . . B4 . . . G4 . B4 . ";
const char* kThemeA2 =
    "A4 . . C5 . . E5 . A5 . . . G5 . E5 . "
    "A5 . . . G5 . . . F5 . . . E5 . F5 . "
    "G5 . . . E5 . . . C5 . D5 . E5 . G5 . "
    "B5 . . . A5 . . . G5 . . . . . - . ";
const char* kBridge1 =
    "F5 . . . E5 . D5 . . . A4 . . . D5 . "
    "E5 . . . . . C5 . . . A4 . . . . . "
    "F5 . . . G5 . A5 . . . G5 . F5 . E5 . "
    "G#5 . . . . . . . E5 . . . B4 . . . ";
const char* kBridge2 =
    "D5 . F5 . A5 . . . G5 . F5 . E5 . D5 . "
    "C5 . . . E5 . . . A5 . . . . . . . "
    "A5 . . . G5 . F5 . . . E5 . F5 . G5 . "
    "G#5 . . . . . . . B5 . . . . . . . ";
const char* kThemeB1 =
    "A4 . . C5 . . E5 . A5 . . . B5 . A5 . "
    "F5 . . . A5 . . . C5 . . . F5 . E5 . "
    "E5 . . G5 . . E5 . G5 . . . C5 . D5 . "
    "D5 . . . B4 . D5 . G5 . . . . . . . ";
const char* kThemeB2 =
    "A4 . . C5 . . E5 . A5 . . . G5 . E5 . "
    "A5 . . . G5 . . . F5 . . . E5 . F5 . "
    "G5 . . . E5 . . . C5 . D5 . E5 . G5 . "
    "G#5 . . . . . . . B5 . . . . . - . ";

Pattern Theme(const Bars& bars, const char* melody, const char* beat, const char* bass, bool fill) {
  Pattern p;
  PutGroove(p, bars, beat, bass, kEighths);
  if (fill) PutDrums(p, 3, kFill);
  PutMelody(p, 0, melody);
  return p;
}

Pattern Breakdown() {
  Pattern p;
  for (int bar = 0; bar < 4; ++bar) {
    PutPad(p, bar, kChords, kVerse[bar]);
    PutBass(p, bar, kVerse[bar], "R...............");
    if (bar >= 2) PutDrums(p, bar, "K...K...K...K...");
  }
  PutMelody(p, 0,
            "E5 . . . . . . . . . . . D5 . . . "
            "C5 . . . . . . . . . . . A4 . . . "
            "G4 . . . . . . . C5 . . . E5 . . . "
            "D5 . . . . . . . . . . . B4 . . . ");
  // A softer lead: every note of the counter line at volume 36.
  for (int row = 0; row < 64; ++row)
    if (p.rows[row][kMelody].instrument == kLead) PutEffect(p, row, kMelody, kVolume, 0x24);
  return p;
}

Pattern Build() {
  Pattern p;
  const char* rolls[4] = {"K...S...K...S...", "K.S.K.S.K.S.K.S.", "S.S.S.S.S.S.S.S.",
                          "SSSSSSSSSSSSSSSS"};
  for (int bar = 0; bar < 4; ++bar) {
    PutDrums(p, bar, rolls[bar]);
    PutBass(p, bar, kVerse[bar], kPump);
    PutArpeggio(p, bar, kVerse[bar], kEighths);
    if (bar < 3) PutPad(p, bar, kMelody, kVerse[bar]);
  }
  // The last roll swells from soft to full.
  for (int i = 0; i < 16; ++i) PutEffect(p, 48 + i, kDrums, kVolume, 0x10 + i * 3);
  PutMelody(p, 48, "G4 . B4 . D5 . G5 . B4 . D5 . G5 . B5 . ");
  return p;
}

}  // namespace

Module ComposeModule() {
  Module m;
  m.title = "quorlax promo";
  m.instruments = {MakeKick(),
                   MakeSnare(),
                   MakeClosedHat(),
                   MakeOpenHat(),
                   MakeBass(kBassAtC2),
                   MakeLead(kLeadAtC2),
                   MakePluck(kPluckAtC2),
                   MakePadChord(kPadAtC2, true),
                   MakePadChord(kPadAtC2, false)};

  m.patterns = {
      IntroCalm(),                                         // 0
      IntroRise(),                                         // 1
      Groove(),                                            // 2
      Theme(kVerse, kThemeA1, kBeat, kPump, false),        // 3
      Theme(kVerse, kThemeA2, kBeat, kPump, true),         // 4
      Theme(kBridge, kBridge1, kBeatOpen, kDrive, false),  // 5
      Theme(kBridge, kBridge2, kBeatOpen, kDrive, true),   // 6
      Breakdown(),                                         // 7
      Build(),                                             // 8
      Theme(kVerse, kThemeB1, kBeatOpen, kDrive, false),   // 9
      Theme(kTurn, kThemeB2, kBeatOpen, kDrive, true),     // 10
  };
  m.order = {0, 1, 2, 3, 4, 5, 6, 3, 4, 7, 8, 9, 10};
  m.restart = 2;
  // Players that ignore the restart byte are sent there by the last row as well.
  PutEffect(m.patterns[10], 63, kBassChannel, kJump, m.restart);
  return m;
}
