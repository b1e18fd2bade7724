/*
 * Reads and writes the editable text form of a screen. The parser splits the text into lines,
 * gathers the legend, locates the two fixed-height layers by counting lines, and then joins text
 * and attribute letter cell by cell. The writer goes the other way: it first gives letters to
 * attributes the legend lacks, then prints preamble, text and attributes. Its trimmed text lines
 * rely on the parser padding them again.
 */
#include "tools/endscreen/screen_source.h"

#include <cstdio>
#include <sstream>
#include <string_view>

#include "tools/endscreen/cp437.h"

namespace {

// Headings are compared with whole lines, so a trailing blank stops one from being recognised.
constexpr std::string_view kColoursHeading = "[colours]";
constexpr std::string_view kTextHeading = "[text]";
constexpr std::string_view kAttributesHeading = "[attributes]";

// Accepts both LF and CRLF ends. A newline at the very end of the text adds no empty line.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in(text);
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Printable ASCII without the characters that have another meaning: the mark of an unwritten cell,
// the start of a comment and the start of a heading.
bool IsLegendLetter(char c) {
  return c > ' ' && c < 0x7F && c != kUntouchedMark && c != '#' && c != '[';
}

// Turns an index from 0 into a line number from 1; the columns in messages stay counted from 0.
std::string Where(size_t lineIndex) {
  return "line " + std::to_string(lineIndex + 1) + ": ";
}

// One legend line: a letter, blanks, two hex digits, then a free description.
bool ParseLegendLine(const std::string& line, char& letter, uint8_t& attribute) {
  // Four characters is the shortest legend line, such as "A 1E".
  if (line.size() < 4 || !IsLegendLetter(line[0]) || line[1] != ' ') return false;
  size_t p = line.find_first_not_of(' ', 1);
  if (p == std::string::npos || p + 2 > line.size()) return false;
  unsigned value = 0;
  for (size_t k = p; k < p + 2; ++k) {
    char c = line[k];
    unsigned digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else {
      return false;
    }
    // "1E" gives 1, then 1 * 16 + 14 = 30.
    value = value * 16 + digit;
  }
  // A third character touching the digits is refused, so "A 1E0" isn't read as 1E.
  if (p + 2 < line.size() && line[p + 2] != ' ') return false;
  letter = line[0];
  attribute = static_cast<uint8_t>(value);
  return true;
}

}  // namespace

// The old contents of `source` are dropped at once, and a failure can leave it partly filled; use
// it only after true.
bool ParseScreenSource(const std::string& text, ScreenSource& source, std::string& error) {
  std::vector<std::string> lines = SplitLines(text);
  source = ScreenSource{};
  size_t i = 0;
  bool inLegend = false;
  // The legend turned round, kept so that a second letter for the same attribute is noticed.
  std::map<uint8_t, char> letterOf;
  for (; i < lines.size() && lines[i] != kTextHeading; ++i) {
    const std::string& line = lines[i];
    // Taken before any check, so comments, blank lines and the heading all survive a rewrite. Each
    // line gets a newline, which lets the writer append legend lines directly.
    source.preamble += line + "\n";
    if (line.empty() || line[0] == '#') continue;
    if (line == kColoursHeading) {
      inLegend = true;
      continue;
    }
    char letter;
    uint8_t attribute;
    // A legend line before [colours] is an error too.
    if (!inLegend || !ParseLegendLine(line, letter, attribute)) {
      error = Where(i) + "expected a comment or a legend line \"<letter> <hex attribute> <note>\"";
      return false;
    }
    if (source.legend.count(letter) || letterOf.count(attribute)) {
      error = Where(i) + "every letter and every attribute may appear once in the legend";
      return false;
    }
    source.legend[letter] = attribute;
    letterOf[attribute] = letter;
  }
  if (i == lines.size()) {
    error = "no [text] section";
    return false;
  }
  size_t textStart = i + 1;
  // The layer is counted, not searched, so a screen row may itself read "[attributes]". With
  // [text] at index 10, the text is 11 to 35, the heading 36 and the attributes 37 to 61.
  size_t attributesHeading = textStart + kScreenRows;
  if (attributesHeading >= lines.size() || lines[attributesHeading] != kAttributesHeading) {
    error = "the [text] section must have exactly 25 lines, followed by [attributes]";
    return false;
  }
  size_t attributesStart = attributesHeading + 1;
  if (attributesStart + kScreenRows > lines.size()) {
    error = "the [attributes] section must have exactly 25 lines";
    return false;
  }
  // Blank lines at the end are tolerated.
  for (size_t k = attributesStart + kScreenRows; k < lines.size(); ++k) {
    if (!lines[k].empty()) {
      error = Where(k) + "nothing may follow the 25 lines of [attributes]";
      return false;
    }
  }

  for (int row = 0; row < kScreenRows; ++row) {
    size_t textLine = textStart + row;
    size_t attributeLine = attributesStart + row;
    // Decoded before measuring, because a column is one character and may take several bytes.
    auto characters = cp437::DecodeUtf8(lines[textLine]);
    if (!characters) {
      error = Where(textLine) + "not valid UTF-8";
      return false;
    }
    if (characters->size() > kScreenColumns) {
      error = Where(textLine) + "more than 80 characters";
      return false;
    }
    // Unlike text, this layer isn't padded: each cell needs its letter or the unwritten mark.
    // Legend letters are ASCII, so bytes and columns agree.
    const std::string& marks = lines[attributeLine];
    if (marks.size() != kScreenColumns) {
      error = Where(attributeLine) + "an attribute line has exactly 80 letters";
      return false;
    }
    for (int column = 0; column < kScreenColumns; ++column) {
      // A short text line is filled up with blanks on the right.
      char32_t u = column < static_cast<int>(characters->size()) ? (*characters)[column] : U' ';
      auto byte = cp437::FromUnicode(u);
      if (!byte) {
        error = Where(textLine) + "column " + std::to_string(column) +
                ": character not in code page 437";
        return false;
      }
      ScreenCell& cell = source.cells[row][column];
      char mark = marks[column];
      if (mark == kUntouchedMark) {
        // Text here would be lost, as an unwritten cell keeps no character. U+2400 stands for byte
        // 0 and is no blank.
        if (*byte != ' ') {
          error = Where(textLine) + "column " + std::to_string(column) +
                  ": a cell marked '.' (not written) must be blank";
          return false;
        }
        cell = ScreenCell{};
        continue;
      }
      auto entry = source.legend.find(mark);
      if (entry == source.legend.end()) {
        error = Where(attributeLine) + "column " + std::to_string(column) + ": letter '" +
                std::string(1, mark) + "' is not in the legend";
        return false;
      }
      cell.written = true;
      cell.character = *byte;
      cell.attribute = entry->second;
    }
  }
  return true;
}

// Ends with the [colours] heading, because WriteScreenSource appends legend lines to the preamble
// and the parser accepts them only after that heading.
std::string DefaultPreamble() {
  return "# A text screen decoded from a crunched stream by tools/endscreen.\n"
         "# See data/endscreen.txt for the format.\n"
         "[colours]\n";
}

// Takes a copy, as it extends the legend and the preamble while it works.
std::string WriteScreenSource(ScreenSource source) {
  std::map<uint8_t, char> letterOf;
  for (auto [letter, attribute] : source.legend) letterOf[attribute] = letter;
  // New letters for attributes the legend lacks, in order of first use.
  const std::string_view spare =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!$%&*+-/:;<=>?@^_~";
  // This pass must finish before output starts: the preamble comes first in the text and has to
  // list every new letter.
  for (const auto& row : source.cells) {
    for (const ScreenCell& cell : row) {
      if (!cell.written || letterOf.count(cell.attribute)) continue;
      char letter = 0;
      // Takes the first spare letter the legend doesn't use, so existing letters keep their
      // meaning.
      for (char c : spare) {
        if (!source.legend.count(c)) {
          letter = c;
          break;
        }
      }
      if (letter == 0) letter = '?';  // more attributes than letters: cannot happen on one screen
      source.legend[letter] = cell.attribute;
      letterOf[cell.attribute] = letter;
      char line[32];
      // Attribute 1E under the letter A becomes "A 1E", the form ParseLegendLine reads.
      std::snprintf(line, sizeof line, "%c %02X\n", letter, cell.attribute);
      source.preamble += line;
    }
  }

  std::string out = source.preamble;
  out += std::string(kTextHeading) + "\n";
  for (const auto& row : source.cells) {
    std::string line;
    for (const ScreenCell& cell : row) {
      // A written blank and an unwritten cell look alike here; only the attribute layer tells them
      // apart.
      cp437::AppendUtf8(line, cell.written ? cp437::ToUnicode(cell.character) : U' ');
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + "\n";
  }
  out += std::string(kAttributesHeading) + "\n";
  for (const auto& row : source.cells) {
    std::string line;
    for (const ScreenCell& cell : row) {
      // The lookup finds a letter for each written cell, since the first pass added the lacking
      // ones.
      line.push_back(cell.written ? letterOf[cell.attribute] : kUntouchedMark);
    }
    out += line + "\n";
  }
  return out;
}
