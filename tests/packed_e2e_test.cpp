// The packed program and the bare program with loose data files show the
// same thing; the bare program without them stops at the first load.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "resources/resource_table.h"
#include "tests/support/child_process.h"

namespace {

const char* const kDataFiles[] = {"QUORDEMO.FNT", "QUORDEMO.PCX", "QUORDEMO.TXT"};

bool HaveData() {
  for (const char* f : kDataFiles) {
    if (!std::filesystem::exists(std::string(QUOR_SOURCE_DIR) + "/data/" + f)) return false;
  }
  return true;
}

// N at the first question, any key, a key once the table is built, Esc in the
// stars.
const std::vector<std::string> kShow = {"--headless", "--seed", "1", "--keys",
                                        "@10:n,@20:x,@2200:space,@2700:esc"};

TEST(PackedProgram, CarriesTheThreeResourcesBehindTheBareProgram) {
  if (!HaveData()) GTEST_SKIP() << "data/ has not been generated yet";
  std::string packed = ReadFileText(PackedProgram());
  std::string bare = ReadFileText(QUOR_BARE_PROGRAM);
  std::string expected = bare;
  for (const char* f : kDataFiles)
    expected += ReadFileText(std::string(QUOR_SOURCE_DIR) + "/data/" + f);
  ASSERT_EQ(packed.size(), expected.size() + kContainerTailBytes);
  EXPECT_EQ(packed.compare(0, expected.size(), expected), 0);
  EXPECT_EQ(packed.substr(packed.size() - kSignatureLength), kContainerSignature);
}

TEST(PackedProgram, ContainerAndLooseFilesGiveTheSameFrames) {
  if (!HaveData()) GTEST_SKIP() << "data/ has not been generated yet";
  // The packed program in a directory without data files; the bare one
  // beside copies of them, under names of another case.
  ScratchDir packedDir, looseDir;
  for (const char* f : kDataFiles) {
    std::string lower = f;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::filesystem::copy_file(std::string(QUOR_SOURCE_DIR) + "/data/" + f, looseDir / lower);
  }
  std::vector<std::string> packedArgs = kShow, looseArgs = kShow;
  packedArgs.insert(packedArgs.end(), {"--frame-log", packedDir / "frames"});
  looseArgs.insert(looseArgs.end(), {"--frame-log", looseDir / "frames"});
  ProgramRun packed = RunProgram(PackedProgram(), packedArgs, packedDir.path.string());
  ProgramRun loose = RunProgram(QUOR_BARE_PROGRAM, looseArgs, looseDir.path.string());
  ASSERT_EQ(packed.exitCode, 0) << packed.out << packed.err;
  ASSERT_EQ(loose.exitCode, 0) << loose.out << loose.err;
  std::vector<std::string> a = ReadLines(packedDir / "frames");
  std::vector<std::string> b = ReadLines(looseDir / "frames");
  ASSERT_GT(a.size(), 2700u);
  EXPECT_EQ(a, b);
}

TEST(PackedProgram, BareProgramWithoutDataFilesStopsWithCode2) {
  ScratchDir dir;
  ProgramRun run = RunProgram(QUOR_BARE_PROGRAM, kShow, dir.path.string());
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.out.find("Runtime error 2 at "), std::string::npos) << run.out;
}

}  // namespace
