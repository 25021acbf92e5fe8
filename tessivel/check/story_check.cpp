#include "tessivel/check/story_check.h"

#include <algorithm>
#include <utility>

#include "storyfiles/story_text.h"
#include "terminaltext/terminal_text.h"
#include "tessivel/check/check_core.h"
#include "tessivel/check/reachability.h"
#include "tessivel/translation/translation.h"

namespace tessivel {
namespace {

using check::View;

// What the checks of single lines need to know of every line beside the lines a reader reaches:
// which flags are ever switched on, which lines a target finds first.
void Survey(check::Story& story) {
  const std::size_t count = story.map.LineCount();
  story.foundByTarget.assign(count, false);
  for (std::size_t number = 1; number <= count; ++number) {
    const engine::LineParts parts = engine::SplitLine(story.map.TextOf(number));
    const engine::CommandEffect commands = engine::ReadCommands(parts.commandPart);
    story.switchedOn |= commands.on;
    check::ForEachTarget(parts, commands, [&](View item) {
      const TargetLines lines = story.map.LinesFoundBy(item);
      if (!lines.empty()) story.foundByTarget[lines.front() - 1] = true;
    });
  }
}

}  // namespace

void CheckStory(View script, View authorText, const FindingSink& sink) {
  ScriptMap map(script);
  CheckStory(map, ReachedLines(map), authorText, sink);
}

void CheckStory(ScriptMap& map, std::vector<bool> reached, View authorText,
                const FindingSink& sink) {
  check::Story story(map, std::move(reached));
  Survey(story);
  const std::size_t count = story.map.LineCount();
  check::Unreached unreached;
  std::size_t authorAt = 0;  // where the author's next line begins
  const storyfiles::LineEnds authorEnds = storyfiles::LineEndsOf(authorText);
  for (std::size_t number = 1; number <= count; ++number) {
    check::Line line;
    line.number = number;
    line.text = story.map.TextOf(number);
    line.hasAuthor = !authorText.empty();
    // The author's lines by the story text's own line ends, one for each line of the script.
    if (line.hasAuthor) line.author = storyfiles::NextStoryLine(authorText, authorAt, authorEnds);
    line.parts = engine::SplitLine(line.text);
    line.commands = engine::ReadCommands(line.parts.commandPart);

    check::LineFindings out(number);
    check::CheckCharacters(line, out);
    check::CheckLength(line, out);
    check::CheckLineFeeds(line, out);
    check::CheckChoice(line, story, out);
    check::CheckCommand(line, out);
    check::CheckJump(line, story, out);
    check::CheckTitleWidth(line, out);
    check::CheckLookAlikes(line, out);
    check::CheckIndentedLabel(line, out);
    check::CheckLabel(line, story, out);
    unreached.Check(line, story, out);
    std::vector<Finding>& found = out.All();
    std::stable_sort(found.begin(), found.end(),
                     [](const Finding& a, const Finding& b) { return a.column < b.column; });
    for (const Finding& finding : found) sink(finding);
  }
  if (!story.map.Tail().empty()) {
    sink({count + 1, 1, Severity::kWarning,
          Tr("text behind the last line break is never shown: a line needs a line end")});
  }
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
