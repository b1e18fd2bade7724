// The MOD file forms the player accepts: a 31-instrument module named by the
// 4-character signature at byte 1080, or, without a known signature, a
// 15-instrument module of 4 channels. Also the in-memory rewrite that lets
// libxmp load the forms it refuses as they stand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct ModuleLayout {
  bool valid;           // header and pattern data are all there
  int16_t instruments;  // 31, or 15 without a signature
  int16_t channels;     // 4, 6 or 8
  int16_t songLength;   // song positions, 1..255 (past 128 they play pattern 0)
  int16_t restart;      // where the song goes on after its end
  int16_t patterns;     // patterns stored: the highest of the orders + 1
  bool startrekker8;    // "FLT8": each position plays a pair of 4-channel patterns
  char signature[5];    // as found at 1080, "" for a 15-instrument module
};

// Offsets of a 31-instrument module.
constexpr uint32_t kModSongLengthAt = 950;
constexpr uint32_t kModRestartAt = 951;
constexpr uint32_t kModOrdersAt = 952;
constexpr uint32_t kModSignatureAt = 1080;
constexpr uint32_t kModPatternsAt = 1084;
// The same places in a 15-instrument module, which has no signature.
constexpr uint32_t kOldModSongLengthAt = 470;
constexpr uint32_t kOldModPatternsAt = 600;

// The largest file taken for a module. No MOD comes near it: 128 patterns of
// 8 channels and 31 samples of the largest size make 4.2 MB.
constexpr size_t kModuleSizeLimit = 8u << 20;

// Channels a signature names, 0 when it is none of the known ones.
int16_t SignatureChannels(const uint8_t* signature);

// Reads the layout. A restart byte at or beyond the song length means the
// first position, as the trackers read it.
ModuleLayout ReadModuleLayout(const uint8_t* data, uint32_t size);

// A 15-instrument module as the 31-instrument "M.K." module it is equivalent
// to: 16 empty instrument slots and the signature are put in.
std::vector<uint8_t> WidenOldModule(const uint8_t* data, uint32_t size);

// The module with the plain signature of its channel count ("M.K.", "6CHN",
// "8CHN") in place of its own; the pattern layout is the same for all of them.
std::vector<uint8_t> WithPlainSignature(const uint8_t* data, uint32_t size, int16_t channels);
