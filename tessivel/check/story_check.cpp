#include "tessivel/check/story_check.h"

#include <algorithm>
#include <utility>

#include "storyfiles/story_script.h"
#include "storyfiles/story_text.h"
#include "terminaltext/terminal_text.h"
#include "tessivel/check/check_core.h"
#include "tessivel/check/reachability.h"
#include "tessivel/translation/translation.h"

namespace tessivel {
namespace {

using check::View;

// What the checks of single lines need to know of every line beside the lines a reader reaches:
// which flags are ever switched on, which lines a target finds first. A line without a label or
// a marker switches nothing and names no target.
void Survey(check::Story& story) {
  const std::size_t count = story.map.LineCount();
  story.foundByTarget.assign(count, false);
  for (std::size_t number = 1; number <= count; ++number) {
    if (story.map.IsPlain(number)) continue;
    const engine::LineParts parts = engine::SplitLine(story.map.TextOf(number));
    const engine::CommandEffect commands = engine::ReadCommands(parts.commandPart);
    story.switchedOn |= commands.on;
    check::ForEachTarget(parts, commands, [&](View item) {
      const TargetLines lines = story.map.LinesFoundBy(item);
      if (!lines.empty()) story.foundByTarget[lines.front() - 1] = true;
    });
  }
}

// The author's line of each line of the script in turn, when the story text is known: from the
// whole text by its own line ends, or made again from the script's line and the characters that
// the script does not hold as written.
class AuthorLines {
 public:
  AuthorLines() = default;
  explicit AuthorLines(View text)
      : m_known(!text.empty()), m_text(text), m_ends(storyfiles::LineEndsOf(text)) {}
  explicit AuthorLines(const std::vector<storyfiles::ScriptChange>& changes)
      : m_known(true),
        m_fromChanges(true),
        m_change(changes.data()),
        m_lastChange(changes.data() + changes.size()) {}

  bool Known() const { return m_known; }

  // The author's line of `line`, the script's line that begins at its 0-based place `start`.
  View Next(View line, std::size_t start) {
    if (!m_fromChanges) return storyfiles::NextStoryLine(m_text, m_at, m_ends);
    if (m_change == m_lastChange || m_change->at >= start + line.size()) return line;
    m_change += storyfiles::WrittenLine(line, start, m_change, m_lastChange, m_written);
    return m_written;
  }

 private:
  bool m_known = false;
  bool m_fromChanges = false;
  View m_text;
  std::size_t m_at = 0;  // where the author's next line begins
  storyfiles::LineEnds m_ends = storyfiles::LineEnds::kLf;
  const storyfiles::ScriptChange* m_change = nullptr;
  const storyfiles::ScriptChange* m_lastChange = nullptr;
  std::u16string m_written;
};

void CheckLines(check::Story& story, AuthorLines& author, const CheckOptions& options,
                const FindingSink& sink) {
  const bool warnings = options.warnings;
  if (warnings) Survey(story);
  const std::size_t count = story.map.LineCount();
  check::Unreached unreached;
  for (std::size_t number = 1; number <= count; ++number) {
    check::Line line;
    line.number = number;
    line.text = story.map.TextOf(number);
    line.hasAuthor = author.Known();
    // The author's lines by the story text's own line ends, one for each line of the script.
    if (line.hasAuthor) line.author = author.Next(line.text, story.map.StartOf(number));
    // An author's line made again from the script's has a line feed where the script's has.
    line.holdsFeed = story.map.HoldsLineFeed(number) ||
                     (line.hasAuthor && line.author.data() != line.text.data());
    // A line of display text alone holds nothing but warnings to find in its parts.
    if (warnings || !story.map.IsPlain(number)) line.parts = story.map.PartsOf(number);
    if (line.parts.HasCommand()) line.commands = engine::ReadCommands(line.parts.commandPart);

    check::LineFindings out(number, warnings);
    check::CheckCharacters(line, out);
    check::CheckLength(line, out);
    check::CheckLineFeeds(line, out);
    check::CheckChoice(line, story, out);
    if (warnings) check::CheckCommand(line, out);
    check::CheckJump(line, story, out);
    if (warnings) {
      check::CheckTitleWidth(line, out);
      check::CheckLookAlikes(line, out);
      check::CheckIndentedLabel(line, out);
      check::CheckLabel(line, story, out);
      unreached.Check(line, story, out);
    }
    std::vector<Finding>& found = out.All();
    if (found.empty()) continue;
    std::stable_sort(found.begin(), found.end(),
                     [](const Finding& a, const Finding& b) { return a.column < b.column; });
    for (const Finding& finding : found) sink(finding);
  }
  if (warnings && !story.map.Tail().empty()) {
    sink({count + 1, 1, Severity::kWarning,
          Tr("text behind the last line break is never shown: a line needs a line end")});
  }
}

void CheckMapped(ScriptMap& map, AuthorLines& author, const CheckOptions& options,
                 const FindingSink& sink) {
  // Only a warning tells of the lines that no reader reaches.
  check::Story story(map, options.warnings ? ReachedLines(map) : std::vector<bool>());
  CheckLines(story, author, options, sink);
}

}  // namespace

void CheckStory(View script, View authorText, const FindingSink& sink) {
  CheckStory(script, authorText, CheckOptions(), sink);
}

void CheckStory(View script, View authorText, const CheckOptions& options,
                const FindingSink& sink) {
  ScriptMap map(script);
  AuthorLines author(authorText);
  CheckMapped(map, author, options, sink);
}

void CheckStoryText(View script, const std::vector<storyfiles::ScriptChange>& changes,
                    const CheckOptions& options, const FindingSink& sink) {
  ScriptMap map(script);
  AuthorLines author(changes);
  CheckMapped(map, author, options, sink);
}

void CheckStory(ScriptMap& map, std::vector<bool> reached, View authorText,
                const FindingSink& sink) {
  check::Story story(map, std::move(reached));
  AuthorLines author(authorText);
  CheckLines(story, author, CheckOptions(), sink);
}

std::vector<Finding> CheckStory(View script, View authorText) {
  std::vector<Finding> findings;
  CheckStory(script, authorText, [&](const Finding& finding) { findings.push_back(finding); });
  return findings;
}

std::string_view SeverityWord(Severity severity) {
  return severity == Severity::kError ? "error" : "warning";
}

std::string FindingText(const Finding& finding) {
  return std::to_string(finding.line) + ":" + std::to_string(finding.column) + ": " +
         std::string(SeverityWord(finding.severity)) + ": " + finding.message;
}

std::string FormatFinding(std::string_view fileName, const Finding& finding) {
  return terminaltext::TerminalSafeBytes(fileName) + ":" + FindingText(finding);
}

}  // namespace tessivel
