#include "music/module_check.h"

#include <algorithm>
#include <cstring>

#include "music/mod_format.h"

namespace {

constexpr uint32_t kInstrumentBytes = 30;
constexpr uint32_t kFinetuneAt = 20 + 24;  // in the first instrument

// The effects libxmp's MOD loaders give the player, by number.
constexpr uint8_t kTonePortamento = 0x03;
constexpr uint8_t kTonePortamentoVolumeSlide = 0x05;
constexpr uint8_t kPositionJump = 0x0B;
constexpr uint8_t kPatternBreak = 0x0D;
constexpr uint8_t kExtended = 0x0E;
constexpr uint8_t kPatternLoop = 0x6;  // Exx
constexpr uint8_t kNoteDelay = 0xD;    // Exx

// ---- The song's flow: every row it may play, with what may come after it.

struct Spot {
  int position;
  int row;
};

// An order that names no stored pattern is one libxmp's player passes over.
bool Skipped(const xmp_module& mod, int position) {
  return mod.xxo[position] >= mod.pat;
}

// The position after `position`, and where the song may go on at its end.
void AddNextPositions(const xmp_module& mod, int position, std::vector<int>& out) {
  if (position + 1 < mod.len) {
    out.push_back(position + 1);
  } else {
    out.push_back(mod.rst < mod.len ? mod.rst : 0);
    out.push_back(0);
  }
}

// The positions that play when the song goes to `position`: it, or the
// ones the player reaches passing over orders that name no pattern.
void AddPlayedPositions(const xmp_module& mod, int position, std::vector<int>& out) {
  std::vector<bool> seen(static_cast<size_t>(mod.len), false);
  std::vector<int> work = {position};
  while (!work.empty()) {
    int p = work.back();
    work.pop_back();
    if (seen[static_cast<size_t>(p)]) continue;
    seen[static_cast<size_t>(p)] = true;
    if (!Skipped(mod, p)) {
      out.push_back(p);
    } else {
      AddNextPositions(mod, p, work);
    }
  }
}

int RowsAt(const xmp_module& mod, int position) {
  return mod.xxp[mod.xxo[position]]->rows;
}

const xmp_event& EventAt(const xmp_module& mod, int position, int row, int channel) {
  const xmp_pattern* pattern = mod.xxp[mod.xxo[position]];
  return mod.xxt[pattern->index[channel]]->event[row];
}

bool HasEffect(const xmp_event& e, uint8_t type) {
  return e.fxt == type || e.f2t == type;
}

bool HasExtended(const xmp_event& e, uint8_t command) {
  return (e.fxt == kExtended && e.fxp >> 4 == command) ||
         (e.f2t == kExtended && e.f2p >> 4 == command);
}

// Everything that may play after a row, more rather than less: the next
// row always, a jump's or a break's landing (the row a break names, the one
// after it when a pattern delay skips it, and row 0), and every row before a
// loop's end.
std::vector<Spot> Successors(const xmp_module& mod, Spot at) {
  std::vector<Spot> next;
  int rows = RowsAt(mod, at.position);
  std::vector<int> positions;
  if (at.row + 1 < rows) {
    next.push_back({at.position, at.row + 1});
  } else {
    AddNextPositions(mod, at.position, positions);
  }
  bool jumps = false;
  std::vector<int> landings = {0};
  for (int c = 0; c < mod.chn; c++) {
    const xmp_event& e = EventAt(mod, at.position, at.row, c);
    for (int slot = 0; slot < 2; slot++) {
      uint8_t type = slot == 0 ? e.fxt : e.f2t;
      uint8_t param = slot == 0 ? e.fxp : e.f2p;
      if (type == kPositionJump) {
        jumps = true;
        if (param < mod.len) {
          positions.push_back(param);
        } else {
          positions.push_back(mod.rst < mod.len ? mod.rst : 0);
          positions.push_back(0);
        }
      } else if (type == kPatternBreak) {
        jumps = true;
        AddNextPositions(mod, at.position, positions);
        int row = 10 * (param >> 4) + (param & 0xF);
        landings.push_back(row);
        landings.push_back(row + 1);
      } else if (type == kExtended && param >> 4 == kPatternLoop) {
        if ((param & 0xF) == 0) {
          // FastTracker's loop start is also where a break lands.
          landings.push_back(at.row);
          landings.push_back(at.row + 1);
        } else {
          for (int r = 0; r <= at.row; r++) next.push_back({at.position, r});
        }
      }
    }
  }
  std::vector<int> played;
  for (int p : positions) AddPlayedPositions(mod, p, played);
  for (int p : played) {
    if (!jumps) {
      next.push_back({p, 0});
      continue;
    }
    for (int r : landings) {
      if (r < RowsAt(mod, p)) next.push_back({p, r});
    }
  }
  return next;
}

// ---- What a channel may hold: whether it has had a note (libxmp's key is
// set) and whether it has an instrument. A set of the four combinations.

enum Held : uint8_t {
  kNothing = 1 << 0,
  kInstrumentOnly = 1 << 1,  // what libxmp's tone portamento trusts never to meet
  kNoteOnly = 1 << 2,
  kBoth = 1 << 3,
};

uint8_t HeldBit(bool note, bool instrument) {
  return note ? (instrument ? kBoth : kNoteOnly) : (instrument ? kInstrumentOnly : kNothing);
}

// libxmp reads events three ways, chosen by the tracker it takes the module
// for; each sets a channel's note and instrument a little differently.
enum class EventReader { Protracker, FastTracker, ScreamTracker };

struct CellRules {
  const xmp_module& mod;
  EventReader reader;

  bool ValidInstrument(int number) const {
    return number >= 1 && number <= mod.ins && mod.xxi[number - 1].nsm > 0;
  }

  // Whether the note of a cell read without tone portamento sets the key.
  bool NoteSetsKey(const xmp_event& e) const {
    if (e.note < 1 || e.note > XMP_MAX_KEYS) return false;
    if (reader != EventReader::FastTracker) return true;
    // FastTracker's reading drops notes out of its range and may delay one
    // past the row's end.
    int key = e.note - 1;
    return key >= 12 && key <= 130 && !HasExtended(e, kNoteDelay);
  }

  // What a channel may hold after the cell; false when a tone portamento may
  // meet an instrument without a note.
  bool Apply(const xmp_event& e, uint8_t& held) const {
    bool portamento = HasEffect(e, kTonePortamento) || HasEffect(e, kTonePortamentoVolumeSlide);
    // Scream Tracker's reading may take a tone portamento cell as a plain one.
    bool readAsPlain = !portamento || reader == EventReader::ScreamTracker;
    uint8_t after = 0;
    for (int combination = 0; combination < 4; combination++) {
      uint8_t bit = static_cast<uint8_t>(1 << combination);
      if (!(held & bit)) continue;
      bool note = bit == kNoteOnly || bit == kBoth;
      bool instrument = bit == kInstrumentOnly || bit == kBoth;
      for (int plain = portamento ? 0 : 1; plain <= (readAsPlain ? 1 : 0); plain++) {
        bool newInstrument = instrument || (plain && ValidInstrument(e.ins));
        bool newNote = note || (plain && NoteSetsKey(e));
        uint8_t result = HeldBit(newNote, newInstrument);
        if (portamento && result == kInstrumentOnly) return false;
        after |= result;
      }
    }
    held = after;
    return true;
  }
};

bool PortamentoAlwaysAfterANote(const xmp_module& mod, EventReader reader) {
  CellRules rules{mod, reader};
  constexpr int kMaxRows = 256;
  auto index = [](Spot s) { return (static_cast<size_t>(s.position) * kMaxRows + s.row); };
  std::vector<uint8_t> held(static_cast<size_t>(mod.len) * kMaxRows * mod.chn, 0);
  std::vector<int> first;
  AddPlayedPositions(mod, 0, first);
  std::vector<Spot> work;
  for (int p : first) {
    work.push_back({p, 0});
    for (int c = 0; c < mod.chn; c++) held[index({p, 0}) * mod.chn + c] = kNothing;
  }
  while (!work.empty()) {
    Spot at = work.back();
    work.pop_back();
    std::vector<uint8_t> after(held.begin() + index(at) * mod.chn,
                               held.begin() + (index(at) + 1) * mod.chn);
    for (int c = 0; c < mod.chn; c++) {
      if (!rules.Apply(EventAt(mod, at.position, at.row, c), after[c])) return false;
    }
    for (Spot next : Successors(mod, at)) {
      bool grew = false;
      for (int c = 0; c < mod.chn; c++) {
        uint8_t& h = held[index(next) * mod.chn + c];
        if ((h | after[c]) != h) {
          h |= after[c];
          grew = true;
        }
      }
      if (grew) work.push_back(next);
    }
  }
  return true;
}

// The shape of what libxmp loaded: every position that plays names a
// pattern there is, of rows there are, made of tracks there are; one at
// least plays.
bool ShapeHolds(const xmp_module& mod) {
  if (mod.len < 1 || mod.len > 256 || mod.chn < 1 || mod.chn > XMP_MAX_CHANNELS) return false;
  if (mod.pat < 1 || mod.pat > 256 || mod.xxp == nullptr || mod.xxt == nullptr) return false;
  bool plays = false;
  for (int p = 0; p < mod.len; p++) {
    if (Skipped(mod, p)) continue;
    plays = true;
    const xmp_pattern* pattern = mod.xxp[mod.xxo[p]];
    if (pattern == nullptr || pattern->rows < 1 || pattern->rows > 256) return false;
    for (int c = 0; c < mod.chn; c++) {
      int track = pattern->index[c];
      if (track < 0 || track >= mod.trk || mod.xxt[track] == nullptr) return false;
      if (mod.xxt[track]->rows < pattern->rows) return false;
    }
  }
  return plays;
}

// ---- The tests by which libxmp's two MOD loaders take a file.

bool IsDigit(uint8_t c) {
  return c >= '0' && c <= '9';
}

// The Protracker loader takes "NNCH" and "NCHN" as they stand; its other
// signatures only with sane instruments and with pattern data that is not
// a UNIC module's.
bool ProtrackerTestTakes(const std::vector<uint8_t>& file) {
  static const char* const kSignatures[] = {"M.K.", "M!K!", "M&K!", "N.T.", "CD61", "CD81",
                                            "TDZ4", "FA04", "FA06", "FA08", "NSMS"};
  if (file.size() < kModPatternsAt) return false;
  const uint8_t* s = file.data() + kModSignatureAt;
  if (s[2] == 'C' && s[3] == 'H' && IsDigit(s[0]) && IsDigit(s[1])) {
    int channels = (s[0] - '0') * 10 + s[1] - '0';
    return channels > 0 && channels <= 32;
  }
  if (std::memcmp(s + 1, "CHN", 3) == 0 && IsDigit(s[0])) return s[0] != '0';
  bool known = false;
  for (const char* signature : kSignatures) known = known || std::memcmp(s, signature, 4) == 0;
  if (!known) return false;

  uint64_t sampleBytes = 0;
  for (uint32_t i = 0; i < 31; i++) {
    const uint8_t* instrument = file.data() + 20 + i * kInstrumentBytes;
    uint8_t finetune = instrument[24];
    if ((finetune & 0xF0) && finetune != 0x20) return false;
    if (instrument[25] > 0x40) return false;
    sampleBytes += 2u * (instrument[22] << 8 | instrument[23]);
  }
  int patterns = 0;
  for (uint32_t i = 0; i < 128; i++) {
    uint8_t order = file[kModOrdersAt + i];
    if (order > 0x7F) break;
    patterns = std::max<int>(patterns, order);
  }
  patterns++;
  if (kModPatternsAt + patterns * 0x300u + sampleBytes == file.size()) return false;
  int damaged = 0;
  for (int p = 0; p < patterns; p++) {
    size_t at = kModPatternsAt + 1024u * p;
    if (at + 1024 > file.size()) return false;
    bool bad = false;
    for (int cell = 0; cell < 256; cell++) bad = bad || file[at + 4u * cell] >> 4 > 1;
    if (bad) damaged++;
  }
  return damaged <= 2;
}

bool StartrekkerTestTakes(const std::vector<uint8_t>& file) {
  if (file.size() < kModPatternsAt) return false;
  const uint8_t* s = file.data() + kModSignatureAt;
  return (std::memcmp(s, "FLT", 3) == 0 || std::memcmp(s, "EXO", 3) == 0) &&
         (s[3] == '4' || s[3] == '8' || s[3] == 'M');
}

}  // namespace

void MendModuleHeader(std::vector<uint8_t>& file) {
  for (uint32_t i = 0; i < 31; i++) {
    uint32_t at = kFinetuneAt + i * kInstrumentBytes;
    if (at < file.size() && (file[at] & 0x80)) file[at] &= 0x0F;
  }
}

bool ReadAsMod(const std::vector<uint8_t>& file) {
  // libxmp tries every loader's test in turn until one takes the bytes, so
  // none runs on them unless one of the first three is sure to take them.
  if (file.size() >= 17 && std::memcmp(file.data(), "Extended Module: ", 17) == 0) return false;
  if (!ProtrackerTestTakes(file) && !StartrekkerTestTakes(file)) return false;
  xmp_test_info info;
  if (xmp_test_module_from_memory(file.data(), static_cast<long>(file.size()), &info) != 0) {
    return false;
  }
  return std::strcmp(info.type, "Amiga Protracker/Compatible") == 0 ||
         std::strcmp(info.type, "Startrekker") == 0;
}

bool MendLoadedModule(xmp_module& mod) {
  for (int i = 0; i < mod.smp; i++) {
    xmp_sample& s = mod.xxs[i];
    if (s.data == nullptr) {
      s.flg &= ~(XMP_SAMPLE_LOOP | XMP_SAMPLE_LOOP_BIDIR | XMP_SAMPLE_LOOP_FULL);
      s.lps = s.lpe = 0;
    } else if (s.len < 0 || s.lps < 0 || s.lps > s.lpe || s.lpe > s.len) {
      return false;
    }
  }
  if (!ShapeHolds(mod)) return false;
  for (EventReader reader :
       {EventReader::Protracker, EventReader::FastTracker, EventReader::ScreamTracker}) {
    if (!PortamentoAlwaysAfterANote(mod, reader)) return false;
  }
  return true;
}
