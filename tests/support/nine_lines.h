#pragma once
// The nine-line story that the tests of every layer read, tests/data/nine_lines.txt (a choice, a
// flag set and cleared, a plain and a conditional jump, two endings), and its walks key by key,
// tests/data/nine_lines_walk.txt, whose rows each walker checks as far as it can see them.

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace nine_lines {

inline std::string ReadData(std::string_view name) {
  const std::string path = std::string(TESSIVEL_TESTS_DATA_DIR) + "/" + std::string(name);
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The story's text is ASCII: one UTF-16 unit a byte.
inline std::u16string Widen(std::string_view ascii) {
  std::u16string wide;
  for (const char ch : ascii) {
    if (static_cast<unsigned char>(ch) >= 0x80)
      throw std::runtime_error("not ASCII: " + std::string(ascii));
    wide += static_cast<char16_t>(ch);
  }
  return wide;
}

// The story text as the author wrote it, CR LF after every line.
inline std::string Text() { return ReadData("nine_lines.txt"); }

// The same as the engine holds it.
inline std::u16string Script() { return Widen(Text()); }

// Its lines, without their line ends.
inline std::vector<std::u16string> Lines() {
  std::vector<std::u16string> lines;
  const std::u16string script = Script();
  for (std::size_t at = 0; at < script.size();) {
    const std::size_t end = script.find(u"\r\n", at);
    if (end == std::u16string::npos)
      throw std::runtime_error("nine_lines.txt: a line without CR LF");
    lines.push_back(script.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// One row of a walk: the key, and what the story shows and holds after it.
struct Step {
  std::string key;  // "open" (the story opened), "Down", or a digit on the top row
  std::u16string line;
  std::int32_t pos;
  std::u16string choices;
  bool flagA;
  std::string note;

  // The digit of a digit key, 0 for the others.
  int Digit() const { return key.size() == 1 && key[0] >= '0' && key[0] <= '9' ? key[0] - '0' : 0; }
  // For messages: the key, the line and the note.
  std::string Describe() const {
    std::string line8(line.begin(), line.end());
    return key + " -> \"" + line8 + "\" (" + note + ")";
  }
};

inline std::string_view Trimmed(std::string_view field) {
  while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
  while (!field.empty() && field.back() == ' ') field.remove_suffix(1);
  return field;
}

// The rows of walk "out" or "stay", the first the opening; throws for a walk that has none.
inline std::vector<Step> Walk(std::string_view walk) {
  std::istringstream table(ReadData("nine_lines_walk.txt"));
  std::vector<Step> steps;
  for (std::string row; std::getline(table, row);) {
    if (row.empty() || row[0] == '#') continue;
    std::vector<std::string> fields;
    for (std::size_t at = 0;;) {
      const std::size_t bar = row.find('|', at);
      fields.emplace_back(Trimmed(std::string_view(row).substr(at, bar - at)));
      if (bar == std::string::npos) break;
      at = bar + 1;
    }
    if (fields.size() != 7) throw std::runtime_error("nine_lines_walk.txt: not 7 fields: " + row);
    if (fields[5] != "on" && fields[5] != "off") {
      throw std::runtime_error("nine_lines_walk.txt: flag A is on or off: " + row);
    }
    if (fields[0] != walk) continue;
    steps.push_back({fields[1], Widen(fields[2]), std::stoi(fields[3]), Widen(fields[4]),
                     fields[5] == "on", fields[6]});
  }
  if (steps.empty() || steps.front().key != "open") {
    throw std::runtime_error("nine_lines_walk.txt: no walk " + std::string(walk) + " that opens");
  }
  return steps;
}

}  // namespace nine_lines
