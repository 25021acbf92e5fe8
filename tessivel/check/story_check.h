#pragma once
// The story checker: what in a story would stop it, lose a choice or silently do something else
// than its author wrote, found by the rules the player reads it by (the engine's SplitLine, its
// command words and FindTarget). Each family of findings has a file of its own on the shared
// core in check_core.h.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace storyfiles {
struct ScriptChange;
}  // namespace storyfiles

namespace tessivel {

class ScriptMap;

enum class Severity { kWarning, kError };

struct Finding {
  std::size_t line = 0;    // 1-based
  std::size_t column = 0;  // 1-based, in characters
  Severity severity = Severity::kWarning;
  std::string message;  // UTF-8; story text in it is already safe for a terminal
};

// Receives the findings one at a time, in line and column order.
using FindingSink = std::function<void(const Finding&)>;

// What a check is asked for.
struct CheckOptions {
  // False when only the errors are wanted (check -q): the warnings are then neither looked for
  // nor put into words, nor is the search made for the lines that no reader reaches.
  bool warnings = true;
};

// Checks `script`, the script text as the player steps through it (every line followed by
// CR LF). `authorText`, when not empty, is the story text as the author wrote it (StoryText's
// characters), line for line and character for character with the script; only it can show
// characters that the code page lacks. The findings are handed to `sink` a line at a time, so
// that they are never all held at once.
void CheckStory(std::u16string_view script, std::u16string_view authorText,
                const FindingSink& sink);

void CheckStory(std::u16string_view script, std::u16string_view authorText,
                const CheckOptions& options, const FindingSink& sink);

// The same of a story text as storyfiles::ReadStoryScript reads it: its script, and the
// characters the script does not hold as written, from which the author's lines are made again
// where they differ from the script's.
void CheckStoryText(std::u16string_view script,
                    const std::vector<storyfiles::ScriptChange>& changes,
                    const CheckOptions& options, const FindingSink& sink);

// The same of a script already mapped, with the lines some reader is shown (ReachedLines of the
// map), for a caller that has both already (tessivel map).
void CheckStory(ScriptMap& map, std::vector<bool> reached, std::u16string_view authorText,
                const FindingSink& sink);

// The same findings, gathered.
std::vector<Finding> CheckStory(std::u16string_view script, std::u16string_view authorText = {});

// "error" or "warning", as the findings say it in every language.
std::string_view SeverityWord(Severity severity);

// "LINE:COLUMN: error: message".
std::string FindingText(const Finding& finding);

// "FILE:LINE:COLUMN: error: message", the form that editors jump to. `fileName` is shown safely.
std::string FormatFinding(std::string_view fileName, const Finding& finding);

}  // namespace tessivel
