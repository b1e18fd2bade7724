/*
 * Holds the help text for keys and exit codes as two constant arrays, private to this file, and
 * hands each out as a read-only span, so a row added to an array reaches callers with no count to
 * update.
 */
#include "host/usage_tables.h"

namespace host {
namespace {

// Neighbouring string pieces are joined by the compiler into one unwrapped text, so a piece that
// continues must end in its own space. Without the comma after the first string, the two fields
// would merge and leave what null. Rows that apply only in the window start with "window:".
const KeyRow kKeys[] = {
    {"In the dialog", "the keys it asks for (Y/N, 1-3, 1-9, a base address and Enter)"},
    {"Loading screen", "any key once \"PRESS ANY KEY\" shows"},
    {"Stars", "Esc ends them"},
    {"Ctrl+C, Ctrl+Pause", "end the show at once, as Ctrl-Break did (Ctrl+Pause in the window)"},
    {"Pause, Alt+Pause",
     "window: pause the machine (the show, its clock and the sound stand still, the title says "
     "\"paused\"); the same key goes on where it was"},
    {"Ctrl+Plus, Ctrl+Minus",
     "window: the speakers up or down by 10 (also Ctrl+Up, Ctrl+Down), the title saying the "
     "level"},
    {"Alt+Enter, F11", "window: toggle full screen"},
    {"F12, Ctrl+F5",
     "window: a screenshot, two PNGs into the pictures folder (--pictures-dir): as the window "
     "shows it, and the frame itself; the title names them"},
    {"Ctrl+F6",
     "window: start or stop a WAV of the sound card into the videos folder (--videos-dir)"},
    {"Ctrl+F7", "window: start or stop a video with sound into the videos folder (--videos-dir)"},
};

// Rows run in ascending order of code. A code has one row even when it has several causes: 2
// covers a bad option, an unwritable output and a missing data file, separated by semicolons.
const ExitRow kExits[] = {
    {0, "after the end screen (and after --help, --version, --print-config)"},
    {1,
     "no window can be opened (no display; --headless runs without one), or the display went "
     "away during the run (every recording finished)"},
    {2,
     "a bad option; an output that was asked for cannot be written (before the show nothing "
     "runs; later the show goes on and ends with 2); a data file not found (the run-time error "
     "report)"},
    {3, "a data file's path not found (the run-time error report)"},
    {5, "a data file that cannot be read (the run-time error report)"},
    {100, "a data file shorter than it should be"},
    {106, "a base address that is not a number"},
    {203, "the memory pool runs out"},
    {255,
     "Ctrl-Break, the window closed, or SIGINT, SIGTERM, SIGHUP and the other signals that end "
     "the program, SIGSEGV and the other faults' signals too when another process sends them "
     "(all at its next wait, every recording finished)"},
};

}  // namespace

// The span points at the array itself, which lives as long as the program, so callers may keep it.
std::span<const KeyRow> KeyTable() {
  return kKeys;
}

std::span<const ExitRow> ExitTable() {
  return kExits;
}

}  // namespace host
