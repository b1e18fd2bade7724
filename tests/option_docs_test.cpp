// The manual page and the bash completion that tools/option_docs makes from
// the option table: the page renders without a warning and shows every
// option with its help; the completion offers what each option takes.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "host/options.h"
#include "host/usage_tables.h"
#include "tests/support/child_process.h"

namespace {

std::string Squeezed(const std::string& text) {
  std::istringstream in(text);
  std::string out, w;
  while (in >> w) out += (out.empty() ? "" : " ") + w;
  return out;
}

TEST(OptionDocs, ManualPageRendersCleanlyWithEveryOption) {
  ScratchDir dir;
  ProgramRun make = RunProgram(std::string(QUOR_TOOLS_DIR) + "/option_docs",
                               {"man", "9.8", "2031-01-02", "/opt/q/share/quordemo", dir / "q.6"},
                               dir.path.string());
  ASSERT_EQ(make.exitCode, 0) << make.err;
  // Plain text, without hyphenation or adjustment, and every warning on.
  ProgramRun render = RunProgram(
      "/bin/sh", {"-c", "groff -man -ww -rHY=0 -dAD=l -Tascii -P-cbou q.6 2>err; cat err >&2"},
      dir.path.string());
  ASSERT_EQ(render.exitCode, 0);
  EXPECT_EQ(render.err, "");
  std::string page = Squeezed(render.out);
  EXPECT_NE(page.find("QUORDEMO(6)"), std::string::npos);
  EXPECT_NE(page.find("quordemo 9.8 2031-01-02"), std::string::npos) << page;
  EXPECT_NE(page.find("quordemo - " + std::string(host::kProgramSummary)), std::string::npos);
  EXPECT_NE(page.find("/opt/q/share/quordemo."), std::string::npos);
  for (const host::OptionRow& row : host::OptionTable()) {
    std::string entry = std::string(row.name) + (row.argument ? " " : "") +
                        (row.argument ? row.argument : "") + " " + row.help + ".";
    EXPECT_NE(page.find(entry), std::string::npos) << entry;
    // The settings file's names are the options it takes, without dashes.
    if (row.setting) {
      std::string setting = std::string(row.name + 2) + " = " +
                            (row.argument ? row.argument : "yes|no") + " as " + row.name + ".";
      EXPECT_NE(page.find(setting), std::string::npos) << setting;
    }
  }
  // The keys and the exit codes, as --help has them.
  std::string usage = Squeezed(host::UsageText());
  for (const host::KeyRow& row : host::KeyTable()) {
    std::string entry = std::string(row.keys) + " " + row.what;
    EXPECT_NE(page.find("KEYS"), std::string::npos);
    EXPECT_NE(page.find(entry + "."), std::string::npos) << entry;
    EXPECT_NE(usage.find(entry), std::string::npos) << entry;
  }
  std::string exits = page.substr(page.find("EXIT STATUS"));
  for (const host::ExitRow& row : host::ExitTable()) {
    std::string entry = std::to_string(row.code) + " " + row.when;
    EXPECT_NE(exits.find(entry + "."), std::string::npos) << entry;
    EXPECT_NE(usage.find(entry), std::string::npos) << entry;
  }
  // The capture folders and the settings file are among its files.
  std::string files = page.substr(page.find("FILES"));
  for (const char* file : {"$XDG_CONFIG_HOME/quordemo/quordemo.conf", "$XDG_PICTURES_DIR/quordemo",
                           "$XDG_VIDEOS_DIR/quordemo"}) {
    EXPECT_NE(files.find(file), std::string::npos) << file;
  }
}

// Runs the completion function for a command line whose last word is being
// completed; answers the offers, sorted, one per line.
std::string Complete(const std::string& script, const std::string& dir,
                     const std::vector<std::string>& words) {
  std::string array;
  for (const std::string& w : words) array += " '" + w + "'";
  std::string command = "source '" + script + "'; COMP_WORDS=(" + array +
                        "); COMP_CWORD=" + std::to_string(words.size() - 1) +
                        "; _quordemo; printf '%s\\n' \"${COMPREPLY[@]}\" | sort";
  ProgramRun run = RunProgram("/bin/bash", {"--norc", "-c", command}, dir);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  return run.out;
}

TEST(OptionDocs, CompletionOffersWhatEachOptionTakes) {
  ScratchDir dir;
  ProgramRun make = RunProgram(std::string(QUOR_TOOLS_DIR) + "/option_docs",
                               {"bash", dir / "quordemo.bash"}, dir.path.string());
  ASSERT_EQ(make.exitCode, 0) << make.err;
  std::filesystem::create_directory(dir / "frames");
  std::ofstream(dir / "take.wav") << "x";
  std::string script = dir / "quordemo.bash";
  struct Case {
    std::vector<std::string> words;
    std::string offers;
  };
  const Case cases[] = {
      {{"quordemo", "--rec"}, "--record-audio\n--record-frames\n--record-video\n"},
      {{"quordemo", "--headless", "--no"}, "--no-sound-device\n"},
      {{"quordemo", "--record-audio", ""}, "frames\nquordemo.bash\ntake.wav\n"},
      {{"quordemo", "--record-audio", "t"}, "take.wav\n"},
      {{"quordemo", "--record-frames", ""}, "frames\n"},
      {{"quordemo", "--seed", ""}, "\n"},
      {{"quordemo", "--bogus"}, "\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Complete(script, dir.path.string(), c.words), c.offers) << c.words[1];
  }
  // Every option of the table is offered for a bare "--".
  std::string all = Complete(script, dir.path.string(), {"quordemo", "--"});
  for (const host::OptionRow& row : host::OptionTable()) {
    EXPECT_NE(all.find(std::string(row.name) + "\n"), std::string::npos) << row.name;
  }
}

}  // namespace
