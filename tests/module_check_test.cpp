#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "music/module_trial.h"

namespace {

using Bytes = std::vector<uint8_t>;

// ---- A small 4-channel "M.K." module with cells of our choosing.

struct Cell {
  int position;  // the song position, whose pattern has the same number
  int row;
  int channel;
  int instrument;
  int period;  // 0: no note
  int effect;
  int param;
};

constexpr size_t kPatternsAt = 1084;
constexpr size_t kPatternBytes = 1024;

Bytes BuildModule(int positions, const std::vector<Cell>& cells, bool sampleData = true) {
  Bytes b(kPatternsAt + positions * kPatternBytes, 0);
  std::memcpy(b.data(), "check test", 10);
  b[20 + 22] = 0, b[20 + 23] = 64;  // instrument 1: 128 bytes
  b[20 + 25] = 64;                  // volume
  b[20 + 28] = 0, b[20 + 29] = 64;  // looped whole
  // The others empty, with the loop of one word ProTracker writes, by which
  // libxmp knows ProTracker's modules (and plays their invert loop).
  for (int i = 1; i < 31; i++) b[20 + i * 30 + 29] = 1;
  b[950] = static_cast<uint8_t>(positions);
  b[951] = 0x7F;
  for (int p = 0; p < positions; p++) b[952 + p] = static_cast<uint8_t>(p);
  std::memcpy(&b[1080], "M.K.", 4);
  for (const Cell& c : cells) {
    uint8_t* at = &b[kPatternsAt + c.position * kPatternBytes + (c.row * 4 + c.channel) * 4];
    at[0] = static_cast<uint8_t>((c.instrument & 0xF0) | (c.period >> 8));
    at[1] = static_cast<uint8_t>(c.period);
    at[2] = static_cast<uint8_t>(((c.instrument & 0x0F) << 4) | c.effect);
    at[3] = static_cast<uint8_t>(c.param);
  }
  if (sampleData) {
    for (int i = 0; i < 128; i++) b.push_back(i < 64 ? 0x40 : 0xC0);
  }
  return b;
}

long Try(const Bytes& b, Bytes* pcm = nullptr) {
  return TryModule(b.data(), b.size(), 2, false, pcm);
}

Bytes ReadFinding(const std::string& name) {
  std::ifstream in(std::string(QUOR_SOURCE_DIR) + "/tests/fuzz_findings/" + name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// ---- Tone portamento: libxmp 4.5 looks its target up in the key map of the
// channel's instrument by the channel's last note, which a channel that has
// had an instrument but no note yet does not have.

struct PortamentoCase {
  const char* what;
  int positions;
  std::vector<Cell> cells;
  bool plays;
};

TEST(ModuleCheck, TonePortamentoOnlyWhereTheChannelHasHadANote) {
  const PortamentoCase cases[] = {
      {"after a note", 1, {{0, 0, 0, 1, 428, 0, 0}, {0, 2, 0, 0, 0, 0x3, 8}}, true},
      {"after a note, volume slide form",
       1,
       {{0, 0, 0, 1, 428, 0, 0}, {0, 2, 0, 0, 0, 0x5, 1}},
       true},
      {"with no instrument yet", 1, {{0, 2, 0, 0, 0, 0x3, 8}}, true},
      {"with its own note and instrument first", 1, {{0, 0, 0, 1, 428, 0x3, 8}}, true},
      {"after an instrument alone", 1, {{0, 0, 0, 1, 0, 0, 0}, {0, 2, 0, 0, 0, 0x3, 8}}, false},
      {"volume slide form after an instrument alone",
       1,
       {{0, 0, 0, 1, 0, 0, 0}, {0, 2, 0, 0, 214, 0x5, 1}},
       false},
      {"on another channel than the note",
       1,
       {{0, 0, 0, 1, 428, 0, 0}, {0, 0, 1, 1, 0, 0, 0}, {0, 2, 1, 0, 0, 0x3, 8}},
       false},
      {"the note comes at the next position",
       3,
       {{0, 0, 0, 1, 0, 0, 0}, {1, 0, 0, 0, 428, 0, 0}, {2, 0, 0, 0, 0, 0x3, 8}},
       true},
      {"a jump passes over the note",
       3,
       {{0, 0, 0, 1, 0, 0xB, 2}, {1, 0, 0, 0, 428, 0, 0}, {2, 0, 0, 0, 0, 0x3, 8}},
       false},
      {"a break lands after the note",
       2,
       {{0, 0, 0, 1, 0, 0xD, 0x10}, {1, 0, 0, 0, 428, 0, 0}, {1, 12, 0, 0, 0, 0x3, 8}},
       false},
      {"a break lands before the note",
       2,
       {{0, 0, 0, 1, 0, 0xD, 0x04}, {1, 8, 0, 0, 428, 0, 0}, {1, 12, 0, 0, 0, 0x3, 8}},
       true},
      {"a loop goes back before the note",
       1,
       {{0, 0, 0, 0, 0, 0xE, 0x60},
        {0, 1, 0, 1, 0, 0, 0},
        {0, 2, 0, 0, 428, 0, 0},
        {0, 3, 0, 0, 0, 0xE, 0x61},
        {0, 4, 0, 0, 0, 0xD, 0},
        {0, 10, 0, 0, 0, 0x3, 8}},
       true},
  };
  for (const PortamentoCase& c : cases) {
    SCOPED_TRACE(c.what);
    long mixed = Try(BuildModule(c.positions, c.cells));
    if (c.plays) {
      EXPECT_GT(mixed, 0);
    } else {
      EXPECT_EQ(mixed, -1);
    }
  }
}

TEST(ModuleCheck, FoundTonePortamentoBeforeANoteCannotBePlayed) {
  Bytes finding = ReadFinding("module-libxmp-toneporta-ub.min");
  ASSERT_FALSE(finding.empty());
  EXPECT_EQ(TryModule(finding.data(), finding.size(), 5, false), -1);
  EXPECT_EQ(TryModule(finding.data(), finding.size(), 5, true), -1);
}

// ---- Sample data: a sample whose data lies past the end of the file has
// none, and its loop goes with it, so the invert loop (EFx) has nothing to
// write into.

TEST(ModuleCheck, SampleCutOffWithItsLoopPlaysSilentThroughAnInvertLoop) {
  Bytes cut = BuildModule(1, {{0, 0, 0, 1, 428, 0xE, 0xFF}, {0, 1, 0, 0, 0, 0xE, 0xFF}}, false);
  Bytes pcm;
  ASSERT_GT(Try(cut, &pcm), 0);
  EXPECT_EQ(std::count(pcm.begin(), pcm.end(), 0), static_cast<long>(pcm.size()));
}

TEST(ModuleCheck, InvertLoopStillPlaysOnSampleDataThatIsThere) {
  Bytes whole = BuildModule(1, {{0, 0, 0, 1, 428, 0xE, 0xFF}, {0, 1, 0, 0, 0, 0xE, 0xFF}});
  Bytes plain = BuildModule(1, {{0, 0, 0, 1, 428, 0, 0}});
  Bytes inverted, steady;
  ASSERT_GT(Try(whole, &inverted), 0);
  ASSERT_GT(Try(plain, &steady), 0);
  EXPECT_NE(std::count(inverted.begin(), inverted.end(), 0), static_cast<long>(inverted.size()));
  EXPECT_NE(inverted, steady) << "the invert loop changed nothing";
}

TEST(ModuleCheck, FoundInvertLoopIntoMissingDataPlaysWithoutIt) {
  Bytes finding = ReadFinding("module-libxmp-invloop-segv.min");
  ASSERT_FALSE(finding.empty());
  Bytes pcm;
  EXPECT_GT(TryModule(finding.data(), finding.size(), 5, false, &pcm), 0);
  EXPECT_EQ(std::count(pcm.begin(), pcm.end(), 0), static_cast<long>(pcm.size()));
}

// ---- The header.

TEST(ModuleCheck, FinetuneWithItsTopBitSetPlaysAsItsLowNibble) {
  Bytes plain = BuildModule(1, {{0, 0, 0, 1, 428, 0, 0}});
  std::memcpy(&plain[1080], "8CHN", 4);  // "NCHN" modules skip libxmp's header test
  plain.resize(kPatternsAt + 2 * kPatternBytes);
  for (int i = 0; i < 128; i++) plain.push_back(i < 64 ? 0x40 : 0xC0);
  Bytes high = plain;
  plain[20 + 24] = 0x05;
  high[20 + 24] = 0xF5;
  Bytes expected, heard;
  ASSERT_GT(Try(plain, &expected), 0);
  ASSERT_GT(Try(high, &heard), 0);
  EXPECT_EQ(heard, expected);
}

TEST(ModuleCheck, OnlyLibxmpsModLoadersSeeTheBytes) {
  Bytes good = BuildModule(1, {{0, 0, 0, 1, 428, 0, 0}});
  ASSERT_GT(Try(good), 0);
  Bytes xmTitle = good, badVolume = good, unic = good;
  std::memcpy(xmTitle.data(), "Extended Module: ", 17);
  badVolume[20 + 25] = 0x41;
  // The size a UNIC module of one pattern would have.
  unic.resize(kPatternsAt + 0x300 + 128);
  struct Case {
    const char* what;
    const Bytes& bytes;
  } cases[] = {
      {"a title that names another format", xmTitle},
      {"an instrument louder than 64", badVolume},
      {"the size of another format", unic},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Try(c.bytes), -1);
  }
}

// ---- The other side: what libxmp plays safely as it stands is played, and
// played the same. Each of these was refused once, silently.

Bytes OurModule() {
  std::ifstream in(std::string(QUOR_SOURCE_DIR) + "/data/Quordemo.mod", std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ModuleCheck, WhatLibxmpPlaysAsItStandsPlaysTheSame) {
  struct Case {
    const char* what;
    std::function<void(Bytes&)> change;
  };
  auto signature = [](const char* text) {
    return [text](Bytes& b) { std::memcpy(&b[1080], text, 4); };
  };
  const Case cases[] = {
      {"as it is", [](Bytes&) {}},
      // Other trackers' 4-channel signatures that libxmp's Protracker loader reads.
      {"M&K!", signature("M&K!")},
      {"N.T.", signature("N.T.")},
      {"TDZ4", signature("TDZ4")},
      {"FA04", signature("FA04")},
      {"NSMS", signature("NSMS")},
      // Song lengths past the 128 orders stored: pattern 0 plays on.
      {"a song of 129 positions", [](Bytes& b) { b[950] = 129; }},
      {"a song of 255 positions", [](Bytes& b) { b[950] = 255; }},
      // Orders that name no pattern, which libxmp's player passes over.
      {"an order of 200 in the song", [](Bytes& b) { b[952 + 3] = 200; }},
      {"an order of 128 first", [](Bytes& b) { b[952] = 128; }},
      {"a song that is all orders past the patterns",
       [](Bytes& b) {
         b[950] = 2;
         b[952] = 0xFE;
         b[953] = 0xFF;
       }},
      {"no positions at all", [](Bytes& b) { b[950] = 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes module = OurModule();
    ASSERT_GT(module.size(), 1084u);
    c.change(module);
    Bytes ours, alone;
    long played = TryModule(module.data(), module.size(), 20, false, &ours);
    long libxmp = TryModuleAlone(module.data(), module.size(), 20, false, &alone);
    // Refused only where libxmp alone has nothing to play either.
    EXPECT_EQ(played > 0, libxmp > 0) << played << " " << libxmp;
    if (played > 0 && libxmp > 0) {
      EXPECT_EQ(played, libxmp);
      EXPECT_TRUE(ours == alone);
    }
  }
}

}  // namespace
