// The documents made from the option table.
#pragma once

#include <string>

struct ManPageFacts {
  std::string version;  // "1.0"
  std::string date;     // the release's date, "2026-12-24"
  std::string dataDir;  // the installed data directory
};

// A manual page in section 6, in man(7) markup.
std::string ManPage(const ManPageFacts& facts);
// A bash completion script for the program.
std::string BashCompletion();
