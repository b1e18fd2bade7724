#include "host/settings_file.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/files.h"
#include "platform/host.h"

namespace host {
namespace {

// At most this many bad lines are told one by one; the rest in one line.
constexpr int kMostComplaints = 5;
// A name or value quoted in a complaint is cut to this many bytes.
constexpr size_t kMostQuoted = 40;
// A reason is cut to this many bytes.
constexpr size_t kMostReason = 120;

std::string Trimmed(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r"), b = s.find_last_not_of(" \t\r");
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// What the file says, fit for one line of a terminal: control bytes shown
// as '?', long texts cut.
std::string Quoted(const std::string& s) {
  std::string out;
  for (char c : s.substr(0, kMostQuoted)) {
    out += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
  }
  return s.size() > kMostQuoted ? out + "..." : out;
}

#ifdef _WIN32
// The person's own folder (the profile): a HOME in the environment is a
// POSIX shell's (wine hands it on), not Windows'.
std::string Home() {
  return files::KnownFolder("HOME");
}

// C:/ or //server/share (a backslash made '/' first): a name that does not hang on
// the current drive or directory.
bool Absolute(const std::string& path) {
  if (path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':')
    return path[2] == '/';
  return path.rfind("//", 0) == 0;
}
#else
std::string Home() {
  const char* home = std::getenv("HOME");
  return home && *home == '/' ? home : "";
}

bool Absolute(const std::string& path) {
  return !path.empty() && path[0] == '/';
}
#endif

// The setting's row, by its name in the file.
const OptionRow* SettingRow(const std::string& name) {
  for (const OptionRow& row : OptionTable()) {
    if (row.setting && name == row.name + 2) return &row;
  }
  return nullptr;
}

bool YesOrNo(const std::string& value, bool& on) {
  if (value != "yes" && value != "no") return false;
  on = value == "yes";
  return true;
}

// The line's reason to be ignored, or "" once it is applied.
std::string ApplyLine(const std::string& line, HostOptions& o) {
  size_t eq = line.find('=');
  if (eq == std::string::npos) return "not a line \"name = value\"";
  std::string name = Trimmed(line.substr(0, eq)), value = Trimmed(line.substr(eq + 1));
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
    value = value.substr(1, value.size() - 2);
  }
  if (name.empty()) return "no name before '='";
  if (name == "remember") {
    return YesOrNo(value, o.remember) ? "" : "remember is yes or no, not \"" + Quoted(value) + "\"";
  }
  const OptionRow* row = SettingRow(name);
  if (!row) {
    bool option = false;
    for (const OptionRow& r : OptionTable()) option = option || name == r.name + 2;
    return option ? name + " is an option of the command line only"
                  : "no setting \"" + Quoted(name) + "\"";
  }
  if (!row->argument) {
    bool on = false;
    if (!YesOrNo(value, on)) return name + " is yes or no, not \"" + Quoted(value) + "\"";
    return row->apply(o, on ? "" : "no");
  }
  if (value.empty()) return "no value for " + name;
  if (std::string(row->argument) == "DIR") {
    value = PathValue(value);
    // Not relative to wherever the program happens to start.
    if (value == "~" || value.rfind("~/", 0) == 0) {
      if (Home().empty()) return name + ": ~ without a HOME";
      value = Home() + value.substr(1);
    }
    if (!Absolute(value)) return name + " wants an absolute directory (or one in ~/)";
  }
  return row->apply(o, value);
}

}  // namespace

std::string SettingsFilePath() {
#ifdef _WIN32
  // The roaming application data (%APPDATA%), the Known Folder's own path.
  std::string known = files::KnownFolder("XDG_CONFIG_HOME");
  return known.empty() ? "" : known + "/quordemo/quordemo.conf";
#else
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string dir = config && *config == '/' ? config : "";
  if (dir.empty() && !Home().empty()) dir = Home() + "/.config";
  return dir.empty() ? "" : dir + "/quordemo/quordemo.conf";
#endif
}

void ApplySettings(const std::string& text, const std::string& file, HostOptions& o,
                   std::vector<std::string>& complaints) {
  size_t at = 0;
  for (int number = 1; at < text.size(); number++) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = Trimmed(text.substr(at, end - at));
    at = end + 1;
    if (line.empty() || line[0] == '#') continue;
    std::string why = line.find('\0') != std::string::npos ? "a NUL byte" : ApplyLine(line, o);
    // An option's own reason quotes the value whole: cut and made printable
    // here, so that a hostile file cannot write to the terminal.
    if (why.size() > kMostReason) why = why.substr(0, kMostReason) + "...";
    for (char& c : why) {
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    }
    if (!why.empty()) complaints.push_back(file + ":" + std::to_string(number) + ": " + why);
  }
}

namespace {

// The file's bytes; false with the reason, "" for a file that is not there.
bool ReadText(const std::string& path, std::string& text, std::string& why) {
  // Opening never waits: a FIFO without a writer is turned down below.
  int fd = files::OpenForReading(path);
  if (fd < 0) {
    why = errno == 0                            ? "not a regular file"
          : errno == ENOENT || errno == ENOTDIR ? ""
                                                : std::strerror(errno);
    return false;
  }
  text.clear();
  char buffer[16384];
  for (;;) {
    long n = files::Read(fd, buffer, sizeof buffer);
    if (n < 0) why = std::strerror(errno);
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
    if (text.size() > kMostSettingsBytes) {
      why = "longer than " + std::to_string(kMostSettingsBytes / 1024) + " KiB";
      break;
    }
  }
  files::Close(fd);
  return why.empty();
}

}  // namespace

void ReadSettingsFile(const std::string& path, HostOptions& o) {
  if (path.empty()) return;
  std::string text, why;
  if (!ReadText(path, text, why)) {
    if (!why.empty()) files::Print(stderr, "quordemo: %s: %s\n", path.c_str(), why.c_str());
    return;
  }
  o.settingsFile = path;
  std::vector<std::string> complaints;
  ApplySettings(text, path, o, complaints);
  for (size_t i = 0; i < complaints.size() && i < kMostComplaints; i++) {
    files::Print(stderr, "quordemo: %s (ignored)\n", complaints[i].c_str());
  }
  if (complaints.size() > kMostComplaints) {
    files::Print(stderr, "quordemo: %s: %zu more bad lines (ignored)\n", path.c_str(),
                 complaints.size() - kMostComplaints);
  }
}

std::string SettingsText(const HostOptions& o) {
  std::string file = o.settingsFile.empty() ? SettingsFilePath() : o.settingsFile;
  std::string out = "# The settings of quordemo in force: the command line's over those of\n# " +
                    (file.empty() ? std::string("the settings file (no HOME)") : file) +
                    (o.settingsFile.empty() ? " (not there)" : "") + ".\n";
  for (const OptionRow& row : OptionTable()) {
    if (!row.setting) continue;
    std::string value = row.setting(o);
    out += value.empty() ? std::string("#") + (row.name + 2) + " = " + row.argument
                         : std::string(row.name + 2) + " = " + value;
    out += "\n";
  }
  out += "# yes: the window keeps its last size and full screen here.\n";
  return out + "remember = " + (o.remember ? "yes" : "no") + "\n";
}

bool LoadOptions(int argc, char** argv, HostOptions& options, int& exitCode) {
  ReadSettingsFile(SettingsFilePath(), options);
  return ParseOptions(argc, argv, options, exitCode);
}

std::string WithWindowPlacement(const std::string& text, int width, int height, bool fullscreen) {
  const std::string size = "size = " + std::to_string(width) + "x" + std::to_string(height),
                    full = std::string("fullscreen = ") + (fullscreen ? "yes" : "no");
  std::string out;
  bool sizeSaid = false, fullSaid = false;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    size_t next = end == std::string::npos ? text.size() : end + 1;
    std::string line = text.substr(at, next - at);
    at = next;
    std::string bare = Trimmed(line.substr(0, line.find('\n')));
    std::string name =
        bare.empty() || bare[0] == '#' ? "" : Trimmed(bare.substr(0, bare.find('=')));
    if (bare.find('=') == std::string::npos) name.clear();
    if (name == "size" || name == "scale") {
      if (!sizeSaid) out += size + "\n";
      sizeSaid = true;
    } else if (name == "fullscreen") {
      if (!fullSaid) out += full + "\n";
      fullSaid = true;
    } else {
      out += line;
      if (line.back() != '\n') out += "\n";
    }
  }
  if (!sizeSaid) out += size + "\n";
  if (!fullSaid) out += full + "\n";
  return out;
}

bool RememberWindowPlacement(const std::string& path, int width, int height, bool fullscreen) {
  std::string text, why;
  if (!ReadText(path, text, why)) {
    pc::OutputFailed(path.c_str(), why.empty() ? "it is gone" : why.c_str());
    return false;
  }
  std::string placed = WithWindowPlacement(text, width, height, fullscreen);
  if (placed == text) return true;
  // The new text whole beside it, then over it (where a link leads): a run
  // that dies midway leaves the old file, never half of one.
  if (!files::ReplaceWhole(path, placed)) {
    pc::OutputFailed(path.c_str(), std::strerror(errno));
    return false;
  }
  return true;
}

}  // namespace host
