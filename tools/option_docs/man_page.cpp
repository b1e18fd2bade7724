/*
 * Builds the roff source of the manual page as one string and returns it. ManPage walks the option
 * table once, filling three lists side by side (options, settings, capture folders), then the key
 * and exit tables, and splices the lists into fixed prose. Table text passes through Roff, while
 * the prose already carries its escapes. A new table row therefore shows up without a change here,
 * but the prose must be kept true by hand.
 */
#include <cctype>
#include <string>

#include "host/options.h"
#include "host/usage_tables.h"
#include "tools/option_docs/docs.h"

namespace {

// Text as roff prints it: hyphens that are typed as such, the grave accent,
// backslashes, and no control character at the start of a line.
std::string Roff(const std::string& text) {
  std::string out;
  // One pass over the characters, so the backslashes put in here are not escaped again: a\b-c
  // comes out as a\eb\-c.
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
  // roff takes a line that begins with a dot or an apostrophe as a request and would not print it.
  // The zero-width \& prevents that: .conf becomes \&.conf. It is added after the loop, which
  // would have turned its backslash into \e.
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out = "\\&" + out;
  return out;
}

}  // namespace

std::string ManPage(const ManPageFacts& facts) {
  std::string options, settings, captures;
  for (const host::OptionRow& row : host::OptionTable()) {
    // .TP takes the next line as the tag and what follows as the indented body, so name and
    // argument must share one line and the help starts another.
    std::string entry = ".TP\n\\fB" + Roff(row.name) + "\\fR";
    if (row.argument) entry += " \\fI" + Roff(row.argument) + "\\fR";
    options += entry + "\n" + Roff(row.help) + ".\n";
    // The settings file names its settings as the options, without dashes.
    if (row.setting) {
      // Skips the two dashes, so a row with a setting needs a name that starts with them:
      // --window-text would be listed as window\-text.
      settings += ".TP\n\\fB" + Roff(row.name + 2) + "\\fR";
      settings += std::string(" = \\fI") + (row.argument ? Roff(row.argument) : "yes|no") +
                  "\\fR\nas " + Roff(row.name) + ".\n";
    }
    // The capture folders, as their options say.
    std::string name = row.name;
    // The two names are matched literally: an option renamed in the table would drop out of this
    // list without an error. The help becomes a sentence here, its first letter raised and the
    // rest taken from help + 1, so it must not be empty.
    if (name == "--pictures-dir" || name == "--videos-dir") {
      captures +=
          ".TP\n.IR \"" +
          Roff(name == "--pictures-dir" ? "$XDG_PICTURES_DIR/quordemo"
                                        : "$XDG_VIDEOS_DIR/quordemo") +
          "\"\n" +
          Roff(std::string(1, static_cast<char>(std::toupper(row.help[0]))) + (row.help + 1)) +
          ".\n";
    }
  }
  // Carries its own heading because it is joined straight onto the options; the exit list gets its
  // heading in the text below.
  std::string keys = ".SH KEYS\n";
  for (const host::KeyRow& row : host::KeyTable()) {
    keys += ".TP\n" + Roff(row.keys) + "\n" + Roff(row.what) + ".\n";
  }
  std::string exits;
  for (const host::ExitRow& row : host::ExitTable()) {
    exits += ".TP\n.B " + std::to_string(row.code) + "\n" + Roff(row.when) + ".\n";
  }
  // Requests count only at the start of a line, so the text before one has to end with a newline.
  // The arguments of .IR alternate between italic and roman and are joined without a space, which
  // sets the full stop tight against the data folder. The \e in the Windows path prints one
  // backslash; its e is not part of the folder's name.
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
         "Closing the window during the show ends it as Ctrl\\-Break does: exit status 255 and\n"
         "no end screen.\n"
         "Started without one, as from a desktop menu, or with\n"
         ".BR \\-\\-window\\-text ,\n"
         "the window shows the text mode too: the dialog takes its keys there, and the end\n"
         "screen stays until a key or until the window is closed.\n"
         "The options only choose where the show is shown, how its keys arrive and what is\n"
         "recorded of it; the show itself is always the same.\n"
         ".SH OPTIONS\n" +
         options + keys +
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
         "Without it the show runs silent and says so on standard error.\n"
         ".TP\n"
         ".I $XDG_CONFIG_HOME/quordemo/quordemo.conf\n"
         "(else\n"
         ".IR ~/.config/quordemo/quordemo.conf ).\n"
         "The settings file: lines\n"
         ".RI \\(lq NAME \" = \" VALUE \\(rq,\n"
         "comments from a \\(lq#\\(rq that begins a line.\n"
         "The command line wins over it; a line it cannot use is told on standard error with\n"
         "the file's name, the line's number and why, and is ignored.\n"
         "A switch is \\(lqyes\\(rq or \\(lqno\\(rq; a folder is absolute or in \\(lq~/\\(rq.\n"
         "With \\(lqremember = yes\\(rq the window writes its last size and full screen back\n"
         "into it at the end, and only then;\n"
         ".B \\-\\-print\\-config\n"
         "prints the settings in force in its syntax.\n"
         "The Windows program keeps it in\n"
         ".I %APPDATA%\\equordemo\\equordemo.conf\n"
         "(the roaming application data), with the same lines.\n"
         "The names it takes:\n"
         ".RS\n" +
         settings +
         ".TP\n"
         ".B remember\n"
         "yes or no (the default).\n"
         ".RE\n" +
         captures +
         ".SH ENVIRONMENT\n"
         ".TP\n"
         ".B NO_COLOR\n"
         "When set, the text screens are written without colours, as when standard output is\n"
         "not a terminal.\n"
         ".TP\n"
         ".BR XDG_CONFIG_HOME \", \" HOME\n"
         "Where the settings file and\n"
         ".I user\\-dirs.dirs\n"
         "are.\n"
         ".TP\n"
         ".BR XDG_PICTURES_DIR \", \" XDG_VIDEOS_DIR\n"
         "The folders whose\n"
         ".I quordemo\n"
         "the window's captures go into, before what\n"
         ".I user\\-dirs.dirs\n"
         "says.\n"
         ".SH EXIT STATUS\n" +
         exits +
         ".SH NOTES\n"
         "As in 1996: after \"N\" to the first question the program gives its advice and then\n"
         "waits for a key without asking for one; a base address of 0 is asked for again; and a\n"
         "base address that is not a number ends the program with \"Runtime error 106\".\n";
}
