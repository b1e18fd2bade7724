// The program's keys and exit codes, one row each: --help, the manual page
// and the tests of the exit codes are all made from these tables, as the
// options are from the option table.
#pragma once

#include <span>

namespace host {

struct KeyRow {
  const char* keys;  // "Ctrl+F6"
  const char* what;  // what they do, in sentences, unwrapped
};
std::span<const KeyRow> KeyTable();

struct ExitRow {
  int code;
  const char* when;  // when the program ends with it, unwrapped
};
std::span<const ExitRow> ExitTable();

}  // namespace host
