/*
 * Sorts the option table into names and three groups by the argument taken, then splices these
 * into a bash script that completes according to the word before the cursor.
 */
#include <string>

#include "host/options.h"
#include "tools/option_docs/docs.h"

std::string BashCompletion() {
  std::string names, files, dirs, values;
  for (const host::OptionRow& row : host::OptionTable()) {
    names += std::string(names.empty() ? "" : " ") + row.name;
    // An option without an argument stays out of the case patterns, so the word after it completes
    // as another option name.
    if (!row.argument) continue;
    std::string argument = row.argument;
    // Any argument word but FILE and DIR lands in values, where the script offers nothing.
    std::string& list = argument == "FILE" ? files : argument == "DIR" ? dirs : values;
    list += std::string(list.empty() ? "" : "|") + row.name;
  }
  // A case pattern that never matches stands in for an empty list.
  auto pattern = [](const std::string& list) { return list.empty() ? "--''" : list; };
  // Each case branch returns, so the option names are offered only when the previous word takes no
  // argument.
  return "# bash completion for quordemo, made from its option table\n"
         "_quordemo() {\n"
         "  local cur=${COMP_WORDS[COMP_CWORD]} prev=\n"
         "  ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}\n"
         "  case $prev in\n"
         "    " +
         pattern(files) +
         ")\n"
         "      compopt -o filenames 2>/dev/null\n"
         "      mapfile -t COMPREPLY < <(compgen -f -- \"$cur\")\n"
         "      return ;;\n"
         "    " +
         pattern(dirs) +
         ")\n"
         "      compopt -o filenames 2>/dev/null\n"
         "      mapfile -t COMPREPLY < <(compgen -d -- \"$cur\")\n"
         "      return ;;\n"
         "    " +
         pattern(values) +
         ")\n"
         "      COMPREPLY=()\n"
         "      return ;;\n"
         "  esac\n"
         "  mapfile -t COMPREPLY < <(compgen -W \"" +
         names +
         "\" -- \"$cur\")\n"
         "}\n"
         "complete -F _quordemo quordemo\n";
}
