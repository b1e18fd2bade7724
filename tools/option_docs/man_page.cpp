#include <string>

#include "host/options.h"
#include "tools/option_docs/docs.h"

namespace {

// Text as roff prints it: hyphens that are typed as such, the grave accent,
// backslashes, and no control character at the start of a line.
std::string Roff(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else if (c == '`') {
      out += "\\(ga";
    } else {
      out += c;
    }
  }
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out = "\\&" + out;
  return out;
}

}  // namespace

std::string ManPage(const ManPageFacts& facts) {
  std::string options;
  for (const host::OptionRow& row : host::OptionTable()) {
    options += ".TP\n\\fB" + Roff(row.name) + "\\fR";
    if (row.argument) options += " \\fI" + Roff(row.argument) + "\\fR";
    options += "\n" + Roff(row.help) + ".\n";
  }
  return ".\\\" The manual page of quordemo, made by tools/option_docs from the option table.\n"
         ".TH QUORDEMO 6 \"" +
         facts.date + "\" \"quordemo " + Roff(facts.version) +
         "\" \"Games\"\n"
         ".SH NAME\n"
         "quordemo \\- " +
         Roff(host::kProgramSummary) +
         "\n"
         ".SH SYNOPSIS\n"
         ".B quordemo\n"
         "[\\fIoptions\\fR]\n"
         ".SH DESCRIPTION\n"
         "A VGA demo of 1996, ported to Linux as it was.\n"
         "It asks about your sound card in text mode, then shows a white line that opens onto\n"
         "its title picture, a loading screen with a large scroller and a progress bar, and 400\n"
         "swinging stars to its module music, and ends on a text\\-mode art screen.\n"
         ".PP\n"
         "Started from a terminal it holds its dialog there and opens a window for the show;\n"
         "the end screen is left on the terminal.\n"
         "Started without one, as from a desktop menu, or with\n"
         ".BR \\-\\-window\\-text ,\n"
         "the window shows the text mode too: the dialog takes its keys there, and the end\n"
         "screen stays until a key or until the window is closed.\n"
         "The options only choose where the show is shown, how its keys arrive and what is\n"
         "recorded of it; the show itself is always the same.\n"
         ".SH OPTIONS\n" +
         options +
         ".SH KEYS\n"
         ".TP\n"
         "In the dialog\n"
         "the keys it asks for (Y/N, 1\\-3, 1\\-9, a base address and Enter).\n"
         ".TP\n"
         "Loading screen\n"
         "any key once \"PRESS ANY KEY\" shows.\n"
         ".TP\n"
         "Stars\n"
         "Esc ends them.\n"
         ".TP\n"
         "Ctrl\\-C, Ctrl\\-Pause (window)\n"
         "end the show at once, as Ctrl\\-Break did.\n"
         ".TP\n"
         "Alt+Enter or F11 (window)\n"
         "toggle full screen.\n"
         ".TP\n"
         "F12 (window)\n"
         "writes a PNG screenshot.\n"
         ".SH FILES\n"
         ".TP\n"
         ".I Quordemo.mod\n"
         "The music. It is looked for in the current directory, then beside the program, then\n"
         "in\n"
         ".I ../share/quordemo\n"
         "from the program's directory, then in\n"
         ".IR " +
         Roff(facts.dataDir) +
         " .\n"
         "Without it the show runs silent; a headless run says so on standard error.\n"
         ".SH ENVIRONMENT\n"
         ".TP\n"
         ".B NO_COLOR\n"
         "When set, the text screens are written without colours, as when standard output is\n"
         "not a terminal.\n"
         ".SH EXIT STATUS\n"
         "0 after the end screen; 255 after Ctrl\\-Break; 2 for a bad option; 1 when an output\n"
         "that was asked for cannot be written.\n"
         "A run\\-time error ends the program with its code: 2, 3 or 5 for a file that cannot be\n"
         "opened, 100 for a short read, 106 for a base address that is not a number, 203 when\n"
         "memory runs out.\n"
         ".SH NOTES\n"
         "As in 1996: after \"N\" to the first question the program gives its advice and then\n"
         "waits for a key without asking for one; a base address of 0 is asked for again; and a\n"
         "base address that is not a number ends the program with \"Runtime error 106\".\n";
}
