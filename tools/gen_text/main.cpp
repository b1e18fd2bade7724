// gen_text: turns the scroll text source into the 1836-byte scroll text file: exactly 1834
// characters of the codes 32..90 on one line, then CR LF.
//
// The source is written as ordinary lines for editing. Every line is trimmed and the lines are
// joined with one space; a blank line is a paragraph break and becomes three spaces, a pause in
// the scroller. Lines starting with '#' are comments. The text is then filled up with full stops
// to 1834 characters, so the point where the scroller starts over is marked by a row of them.
// A character outside 32..90 (lower case included: the font has no small letters) or a text
// that leaves room for fewer than kMinStops full stops is an error, and nothing is written.
//
// Usage: gen_text OUTPUT [SOURCE]

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr std::size_t kLength = 1834;
constexpr std::size_t kMinStops = 12;

int Fail(const std::string& what) {
  std::fprintf(stderr, "gen_text: %s\n", what.c_str());
  return 1;
}

std::string Trim(const std::string& line) {
  std::size_t first = line.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  std::size_t last = line.find_last_not_of(" \t\r");
  return line.substr(first, last - first + 1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) return Fail("usage: gen_text OUTPUT [SOURCE]");
  const std::string sourcePath = argc == 3 ? argv[2] : GEN_TEXT_SOURCE;
  std::ifstream source(sourcePath);
  if (!source) return Fail("cannot read " + sourcePath);

  std::string text;
  bool paragraphBreak = false;
  std::string line;
  int lineNumber = 0;
  while (std::getline(source, line)) {
    ++lineNumber;
    if (!line.empty() && line[0] == '#') continue;
    std::string words = Trim(line);
    if (words.empty()) {
      paragraphBreak = !text.empty();
      continue;
    }
    for (char c : words) {
      auto code = static_cast<unsigned char>(c);
      if (code < 32 || code > 90)
        return Fail(sourcePath + ":" + std::to_string(lineNumber) + ": character " +
                    std::to_string(code) + " has no glyph in the font (32..90 only)");
    }
    if (!text.empty()) text += paragraphBreak ? "   " : " ";
    paragraphBreak = false;
    text += words;
  }
  if (text.size() + 1 + kMinStops > kLength)
    return Fail("the text has " + std::to_string(text.size()) + " characters; at most " +
                std::to_string(kLength - 1 - kMinStops) + " fit before the closing full stops");
  text += ' ';
  text.append(kLength - text.size(), '.');

  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << text << "\r\n";
  if (!out) return Fail(std::string("cannot write ") + argv[1]);
  return 0;
}
