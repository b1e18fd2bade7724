/*
 * Turns a Module into the bytes of a module file, pushed onto one vector strictly in file order:
 * title, instrument headers, order table, tag, patterns, sample data. Nothing is patched
 * afterwards, so the order of the pushes is the layout. A failed range check returns an empty
 * vector with the reason in error, dropping whatever was already pushed.
 */
#include "mod_writer.h"

#include <algorithm>

namespace {

// One row per octave, so the period roughly halves twelve entries on: note 0 gives 856, note 12
// gives 428.
constexpr int kPeriods[36] = {856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
                              428, 404, 381, 360, 340, 320, 302, 285, 269, 254, 240, 226,
                              214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};

// Pads short text with zeros and cuts long text; text of exactly width bytes gets no terminator.
void PutText(std::vector<uint8_t>& out, const std::string& text, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i)
    out.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
}

void PutWordBe(std::vector<uint8_t>& out, int value) {
  out.push_back(static_cast<uint8_t>(value >> 8 & 0xFF));
  out.push_back(static_cast<uint8_t>(value & 0xFF));
}

}  // namespace

int PeriodOf(int note) {
  return note >= 0 && note < 36 ? kPeriods[note] : 0;
}

std::vector<uint8_t> BuildModule(const Module& module, std::string& error) {
  std::vector<uint8_t> out;
  if (module.instruments.size() > kMaxInstruments) {
    error = "too many instruments";
    return {};
  }
  if (module.order.empty() || module.order.size() > 128) {
    error = "the order table needs 1..128 positions";
    return {};
  }
  if (module.restart < 0 || module.restart >= static_cast<int>(module.order.size())) {
    error = "the restart position is outside the song";
    return {};
  }
  // The check above keeps max_element off an empty order. Patterns past the highest one named are
  // not written: order {0, 2} writes three.
  int patternCount = *std::max_element(module.order.begin(), module.order.end()) + 1;
  if (patternCount > static_cast<int>(module.patterns.size()) || patternCount > 64) {
    error = "the order table names a pattern that does not exist";
    return {};
  }

  PutText(out, module.title, 20);
  for (int i = 0; i < kMaxInstruments; ++i) {
    // Unused slots still take their 30 bytes, because the header has a fixed size.
    if (i >= static_cast<int>(module.instruments.size())) {
      PutText(out, "", 22);
      PutWordBe(out, 0);
      out.push_back(0);
      out.push_back(0);
      PutWordBe(out, 0);
      PutWordBe(out, 1);
      continue;
    }
    const Instrument& s = module.instruments[i];
    bool looped = s.loopLength > 0;
    // Lengths and loop points are stored as 16-bit counts of two-byte words, hence the even sizes
    // and the 2 * 65535 limit.
    if (s.data.size() % 2 != 0 || s.data.size() > 2 * 65535 || s.volume < 0 || s.volume > 64 ||
        s.loopStart % 2 != 0 || s.loopLength % 2 != 0 ||
        s.loopStart + s.loopLength > static_cast<int>(s.data.size())) {
      error = "instrument " + s.name + " does not fit the format";
      return {};
    }
    PutText(out, s.name, 22);
    PutWordBe(out, static_cast<int>(s.data.size() / 2));
    out.push_back(0);  // finetune
    out.push_back(static_cast<uint8_t>(s.volume));
    PutWordBe(out, looped ? s.loopStart / 2 : 0);
    // A loop length of one word is how the format marks a one-shot.
    PutWordBe(out, looped ? s.loopLength / 2 : 1);
  }
  out.push_back(static_cast<uint8_t>(module.order.size()));
  out.push_back(static_cast<uint8_t>(module.restart));
  for (int i = 0; i < 128; ++i)
    out.push_back(i < static_cast<int>(module.order.size()) ? static_cast<uint8_t>(module.order[i])
                                                            : 0);
  PutText(out, "M.K.", 4);

  for (int p = 0; p < patternCount; ++p)
    for (const auto& row : module.patterns[p].rows)
      for (const Cell& c : row) {
        if (c.instrument < 0 || c.instrument > kMaxInstruments || c.period < 0 ||
            c.period > 0xFFF || c.effect < 0 || c.effect > 15 || c.param < 0 || c.param > 255) {
          error = "pattern " + std::to_string(p) + " holds a cell out of range";
          return {};
        }
        // The instrument number is split over bytes 0 and 2: instrument 17, period 428 (0x1AC),
        // effect 0xC, param 0x20 become 11 AC 1C 20.
        out.push_back(static_cast<uint8_t>((c.instrument & 0xF0) | c.period >> 8));
        out.push_back(static_cast<uint8_t>(c.period & 0xFF));
        out.push_back(static_cast<uint8_t>((c.instrument & 0x0F) << 4 | c.effect));
        out.push_back(static_cast<uint8_t>(c.param));
      }

  for (const Instrument& s : module.instruments)
    for (int8_t v : s.data) out.push_back(static_cast<uint8_t>(v));
  return out;
}
