// The settings file: $XDG_CONFIG_HOME/quordemo/quordemo.conf, else
// ~/.config/quordemo/quordemo.conf. Lines "name = value" with the names of the
// long options the option table lets the file set, "remember = yes|no", and
// comments from a '#' that begins a line. The command line wins over it.
// A bad line is one line on stderr naming the file, the line and the reason,
// and is ignored: a settings file never stops the show.
#pragma once

#include <string>
#include <vector>

#include "host/options.h"

namespace host {

// Where the file is; empty when neither XDG_CONFIG_HOME nor HOME is an
// absolute path.
std::string SettingsFilePath();

// The text of a settings file named `file` into `options`; what is wrong,
// one text a line ("FILE:LINE: reason"), into `complaints`.
void ApplySettings(const std::string& text, const std::string& file, HostOptions& options,
                   std::vector<std::string>& complaints);

// Reads the file at `path` into `options` (a missing file is no settings),
// telling each bad line on stderr, at most a few. Never waits (a FIFO is no
// settings file) and reads at most kMostSettingsBytes.
void ReadSettingsFile(const std::string& path, HostOptions& options);
inline constexpr size_t kMostSettingsBytes = 64 * 1024;

// The settings in force, in the file's syntax: each setting the file takes
// with its value, or commented out when none is set (--print-config).
std::string SettingsText(const HostOptions& options);

// The settings file, then the command line over it (ParseOptions).
bool LoadOptions(int argc, char** argv, HostOptions& options, int& exitCode);

// The file's text with the window's last size and full screen in it: the
// first size or scale line says the size, the first fullscreen line the
// full screen, other such lines go; lines the file lacks are added at the
// end. Every other line stays as it was.
std::string WithWindowPlacement(const std::string& text, int width, int height, bool fullscreen);

// Writes the window's placement into the file at `path` when it says
// otherwise, replacing the file whole (a new file renamed over it). Answers
// false after one line on stderr.
bool RememberWindowPlacement(const std::string& path, int width, int height, bool fullscreen);

}  // namespace host
