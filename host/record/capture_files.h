// Where the window's screenshots and recordings go, and files there that
// never overwrite one another: the directory asked for (--pictures-dir,
// --videos-dir), else $XDG_PICTURES_DIR/quordemo (or $XDG_VIDEOS_DIR/quordemo)
// as the environment or else user-dirs.dirs names it, else
// ~/Pictures/quordemo (~/Videos/quordemo), else the current directory.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace host {

// The XDG user directory `key` ("XDG_PICTURES_DIR") as the environment
// sets it, else as the file $XDG_CONFIG_HOME/user-dirs.dirs (else
// ~/.config/user-dirs.dirs) does, "$HOME" expanded; empty when neither says
// anything usable.
std::string UserDirectory(const char* key);

// The directory for the program's captures of one kind, made when missing:
// `chosen` when it is not empty (a capture that cannot be written there
// says so), else the user directory's quordemo, else
// $HOME/<fallback>/quordemo, else ".".
std::string CaptureDirectory(const std::string& chosen, const char* key, const char* fallback);

// Opens dir/quordemo-NNNN<ending> for every ending, all with one NNNN that
// none of them has yet (created exclusively, never overwriting). Answers
// the paths, or an empty list with errno set.
std::vector<std::string> CreateNumbered(const std::string& dir,
                                        const std::vector<std::string>& endings,
                                        std::vector<FILE*>& files);

}  // namespace host
