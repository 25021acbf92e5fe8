#pragma once
// What every family of the checker's findings shares: the story as a whole (its script map and
// what is known of all its lines before any line is checked), the one line under check taken
// apart, and the place its findings go. Each family of findings is a file of its own
// (check_text.cpp, check_choices.cpp, ...) whose rules build their messages where they are.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/line_parts.h"
#include "engine/list_item.h"
#include "tessivel/check/script_map.h"
#include "tessivel/check/story_check.h"

namespace tessivel::check {

using View = std::u16string_view;
inline constexpr std::size_t npos = View::npos;

// A story text in a message: quoted, shortened, and harmless for the terminal.
std::string Quote(View text);
std::string FlagName(int flag);
bool IsAsciiLetter(char16_t ch);
bool IsAsciiPunctuationOrSpace(char16_t ch);

// What is known of the whole story before its lines are checked one by one.
struct Story {
  Story(ScriptMap& scriptMap, std::vector<bool> reachedLines)
      : map(scriptMap), reached(std::move(reachedLines)) {}

  ScriptMap& map;
  unsigned switchedOn = 0;          // the flags some command part switches on (bit 0 is A)
  std::vector<bool> foundByTarget;  // per line (index 0 is line 1): the first line of a target
  std::vector<bool> reached;        // per line: some reader is shown it
};

// One line under check.
struct Line {
  std::size_t number = 0;  // 1-based
  View text;               // the line in the script, as the player reads it
  View author;             // the line as the author wrote it, when the story text is known
  bool hasAuthor = false;
  bool holdsFeed = true;    // false when neither `text` nor `author` holds a line feed
  engine::LineParts parts;  // views into `text`
  engine::CommandEffect commands;

  // The 0-based place of `part` (a view into `text`) in the line.
  std::size_t At(View part) const { return static_cast<std::size_t>(part.data() - text.data()); }
  // The author's line where there is one, else the script's.
  View Written() const { return hasAuthor ? author : text; }
};

// The findings of one line, in the order their rules found them.
class LineFindings {
 public:
  explicit LineFindings(std::size_t line, bool warnings = true)
      : m_line(line), m_warnings(warnings) {}
  // A finding at the 0-based place `at` of the line.
  void Add(std::size_t at, Severity severity, std::string message) {
    if (severity == Severity::kWarning && !m_warnings) return;
    m_findings.push_back({m_line, at + 1, severity, std::move(message)});
  }
  std::vector<Finding>& All() { return m_findings; }

 private:
  std::size_t m_line;
  bool m_warnings;
  std::vector<Finding> m_findings;
};

// The families, each in its own file. A family reads the line and the story and adds what it
// finds; none of them changes the story.
void CheckCharacters(const Line& line, LineFindings& out);                 // check_text.cpp
void CheckLength(const Line& line, LineFindings& out);                     // check_text.cpp
void CheckLineFeeds(const Line& line, LineFindings& out);                  // check_text.cpp
void CheckTitleWidth(const Line& line, LineFindings& out);                 // check_text.cpp
void CheckLookAlikes(const Line& line, LineFindings& out);                 // check_text.cpp
void CheckIndentedLabel(const Line& line, LineFindings& out);              // check_text.cpp
void CheckChoice(const Line& line, Story& story, LineFindings& out);       // check_choices.cpp
void CheckCommand(const Line& line, LineFindings& out);                    // check_commands.cpp
void CheckJump(const Line& line, Story& story, LineFindings& out);         // check_jumps.cpp
void CheckLabel(const Line& line, const Story& story, LineFindings& out);  // check_labels.cpp

// How a target is used, for what the reader meets when it is not found.
struct TargetUse {
  enum class Kind { kJump, kJumpFlagOn, kJumpFlagOff, kChoice } kind = Kind::kJump;
  int number = 0;  // the digit of a choice, or the flag of a conditional jump
  View display;    // the title the jump line shows
};

// Why a target may not be what its author meant; reported once, where it happened.
struct Suspect {
  enum class Kind {
    kNone,
    kCommaSpace,
    kSwallowedCommand,
    kLowerCaseLetter,
    kSpacedLetter,  // ">> A [x],[y]": a plain jump, though meant as one on a flag
  } kind = Kind::kNone;
  std::size_t at = 0;  // 0-based place in the line
  View text;           // the swallowed command part, or the jump's whole target
};

// A target of a jump or choice on `line`: whether it is found, and how (check_targets.cpp).
void CheckTarget(const Line& line, View item, const TargetUse& use, const Suspect& suspect,
                 Story& story, LineFindings& out);

// Calls `visit` with every target that CheckChoice and CheckJump look up on a line. Whether a
// line is the first that some target finds must be known before any line is checked.
template <typename Visit>
void ForEachTarget(const engine::LineParts& parts, const engine::CommandEffect& commands,
                   Visit visit) {
  ForEachTargetOf(parts, !commands.ends, visit);
}

// The runs of lines that no reader is shown, each reported at its first line that is not blank
// (check_reachability.cpp). Called for every line in order.
class Unreached {
 public:
  void Check(const Line& line, const Story& story, LineFindings& out);

 private:
  std::size_t m_scannedTo = 0;  // the last line of the runs already looked at
  std::size_t m_first = 0;      // the pending run's first and last lines that are not blank
  std::size_t m_last = 0;
};

}  // namespace tessivel::check
