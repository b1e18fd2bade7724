#include "music/mod_format.h"

#include <algorithm>
#include <cstring>

namespace {

struct KnownSignature {
  char text[5];
  int16_t channels;
};

// The trackers' own, and the 4-channel ones of other trackers that
// libxmp's Protracker loader reads the same way.
constexpr KnownSignature Signatures[] = {
    {"M.K.", 4}, {"FLT4", 4}, {"M!K!", 4}, {"4CHN", 4}, {"6CHN", 6}, {"FLT8", 8}, {"8CHN", 8},
    {"CD81", 8}, {"OCTA", 8}, {"M&K!", 4}, {"N.T.", 4}, {"TDZ4", 4}, {"FA04", 4}, {"NSMS", 4},
};

constexpr uint32_t kInstrumentBytes = 30;
constexpr uint32_t kRowsPerPattern = 64;
constexpr uint32_t kCellBytes = 4;

}  // namespace

int16_t SignatureChannels(const uint8_t* signature) {
  for (const KnownSignature& known : Signatures) {
    if (std::memcmp(signature, known.text, 4) == 0) return known.channels;
  }
  return 0;
}

ModuleLayout ReadModuleLayout(const uint8_t* data, uint32_t size) {
  ModuleLayout layout{};
  uint32_t lengthAt = kOldModSongLengthAt;
  uint32_t patternsAt = kOldModPatternsAt;
  layout.instruments = 15;
  layout.channels = 4;
  if (size >= kModPatternsAt && SignatureChannels(data + kModSignatureAt) != 0) {
    layout.instruments = 31;
    layout.channels = SignatureChannels(data + kModSignatureAt);
    std::memcpy(layout.signature, data + kModSignatureAt, 4);
    layout.startrekker8 = std::memcmp(layout.signature, "FLT8", 4) == 0;
    lengthAt = kModSongLengthAt;
    patternsAt = kModPatternsAt;
  }
  if (size < patternsAt) return layout;

  // A song longer than the 128 orders stored plays pattern 0 past them, as
  // libxmp reads it; one of no positions plays nothing.
  layout.songLength = data[lengthAt];
  if (layout.songLength < 1) return layout;
  uint8_t restart = data[lengthAt + 1];
  layout.restart = restart < layout.songLength ? restart : 0;

  // The patterns stored: up to the highest order before the first that is
  // no pattern number (above 127), over all 128 orders, played or not. An
  // order of the song past them is libxmp's to mend.
  const uint8_t* orders = data + lengthAt + 2;
  const uint8_t* end = std::find_if(orders, orders + 128, [](uint8_t o) { return o > 127; });
  layout.patterns = static_cast<int16_t>((end == orders ? 0 : *std::max_element(orders, end)) + 1);
  if (layout.startrekker8) {
    // Startrekker's loader stores what the song plays, and no more.
    if (layout.songLength > 128) return layout;
    uint8_t highest = *std::max_element(orders, orders + layout.songLength);
    if (highest > 127) return layout;
    layout.patterns = static_cast<int16_t>(highest + 1);
  }

  // A Startrekker 8-channel position plays the 4-channel pattern it names
  // and the one after it.
  uint32_t storedPatterns = layout.patterns;
  uint32_t storedChannels = layout.channels;
  if (layout.startrekker8) {
    storedPatterns = (storedPatterns + 1) & ~1u;
    storedChannels = 4;
  }
  uint64_t patternBytes = uint64_t{storedPatterns} * kRowsPerPattern * storedChannels * kCellBytes;
  layout.valid = patternsAt + patternBytes <= size;
  return layout;
}

std::vector<uint8_t> WidenOldModule(const uint8_t* data, uint32_t size) {
  uint32_t instrumentsEnd = 20 + 15 * kInstrumentBytes;  // == kOldModSongLengthAt
  std::vector<uint8_t> wide;
  wide.reserve(size + 16 * kInstrumentBytes + 4);
  wide.insert(wide.end(), data, data + instrumentsEnd);
  wide.insert(wide.end(), 16 * kInstrumentBytes, 0);
  wide.insert(wide.end(), data + instrumentsEnd, data + kOldModPatternsAt);
  const char* signature = "M.K.";
  wide.insert(wide.end(), signature, signature + 4);
  wide.insert(wide.end(), data + kOldModPatternsAt, data + size);
  return wide;
}

std::vector<uint8_t> WithPlainSignature(const uint8_t* data, uint32_t size, int16_t channels) {
  std::vector<uint8_t> plain(data, data + size);
  const char* signature = channels == 8 ? "8CHN" : channels == 6 ? "6CHN" : "M.K.";
  std::memcpy(plain.data() + kModSignatureAt, signature, 4);
  return plain;
}
