// A target of a jump or choice: not found (with what may have gone wrong in writing it), found
// only by the beginning of a label or word, or found at several lines.

#include <vector>

#include "tessivel/core/check_core.h"

namespace tessivel::check {
namespace {

std::string LineList(const std::vector<std::size_t>& lines) {
  std::string out;
  constexpr std::size_t kShown = 4;
  for (std::size_t i = 0; i < lines.size() && i < kShown; ++i) {
    // Compared with the full count, not with the number shown, so "and" stays out of the first
    // four when " and N more" still follows.
    if (i > 0) out += i + 1 == lines.size() ? " and " : ", ";
    out += std::to_string(lines[i]);
  }
  if (lines.size() > kShown) out += " and " + std::to_string(lines.size() - kShown) + " more";
  return out;
}

// Builds the error text in two steps: what the failed target does to the story, by kind of use,
// then in brackets what may have gone wrong in writing it.
std::string NotFound(View item, const TargetUse& use, const Suspect& suspect) {
  std::string message;
  switch (use.kind) {
    case TargetUse::Kind::kJump:
      message = "jump target " + Quote(item) + " begins no line: the story stops at " +
                Quote(use.display);
      break;
    case TargetUse::Kind::kJumpFlagOn:
    case TargetUse::Kind::kJumpFlagOff: {
      // For a jump on a flag, the number is the flag's index from 0 (0 gives "A"); for a choice it
      // is the digit the reader presses, printed as it is.
      const std::string flag = FlagName(use.number);
      const std::string state = use.kind == TargetUse::Kind::kJumpFlagOn ? " on" : " off";
      message = "jump target " + Quote(item) + " for flag " + flag + state +
                " begins no line: with flag " + flag + state + " the story stops at " +
                Quote(use.display);
      break;
    }
    case TargetUse::Kind::kChoice:
      message = "choice " + std::to_string(use.number) + " " + Quote(item) +
                " begins no line: the digit " + std::to_string(use.number) + " does nothing";
      break;
  }
  switch (suspect.kind) {
    case Suspect::Kind::kNone:
      break;
    case Suspect::Kind::kCommaSpace:
      message += " (the space behind the comma is part of the target)";
      break;
    case Suspect::Kind::kSwallowedCommand:
      message += " (the command part " + Quote(suspect.text) +
                 " behind \"??\" is read as part of it, and no flag changes)";
      break;
    case Suspect::Kind::kLowerCaseLetter:
      message +=
          " (a lower-case letter behind \">>\" makes a plain jump to all the text behind it)";
      break;
    case Suspect::Kind::kSpacedLetter:
      message +=
          " (a flag letter must stand right behind \">>\"; with a space in between the jump is "
          "a plain one to all the text behind it)";
      break;
  }
  return message;
}

// A target found as written, though perhaps not as meant.
void Found(View item, const TargetUse& use, const Suspect& suspect, std::size_t where,
           std::size_t first, LineFindings& out) {
  // The same suspicions as in NotFound, but here the target does exist, so each becomes a warning
  // of its own that says where the story really goes.
  switch (suspect.kind) {
    case Suspect::Kind::kNone:
    case Suspect::Kind::kSpacedLetter:  // a plain jump to a line that begins so
      break;
    case Suspect::Kind::kCommaSpace:
      out.Add(where, Severity::kWarning,
              "space behind a comma: the target is " + Quote(item) +
                  ", space included, and it finds line " + std::to_string(first));
      break;
    case Suspect::Kind::kSwallowedCommand:
      out.Add(where, Severity::kWarning,
              "command part " + Quote(suspect.text) + " behind \"??\" is read as part of choice " +
                  std::to_string(use.number) + ": no flag changes");
      break;
    case Suspect::Kind::kLowerCaseLetter:
      out.Add(where, Severity::kWarning,
              "a lower-case letter behind \">>\" makes a plain jump, not one on a flag: it goes "
              "to " +
                  Quote(item) + " at line " + std::to_string(first));
      break;
  }
}

// A target that stops inside its line's label or word, or that begins several lines.
void CheckMatch(const Line& line, View item, const TargetUse& use,
                const std::vector<std::size_t>& lines, Story& story, LineFindings& out) {
  // The caller has ruled out an empty list. The lines are in script order, so the front one is
  // where the search stops first.
  const std::size_t first = lines.front();
  const View text = story.map.TextOf(first);
  const engine::LineParts parts = engine::SplitLine(text);
  // Pointer distance gives the offset, which works only because the parts are views into this same
  // text.
  const auto at = [&](View part) { return static_cast<std::size_t>(part.data() - text.data()); };
  bool partial = false;
  if (parts.HasLabel()) {
    // With a label, the target has to reach the label's end. For a label of 5 characters at offset
    // 1, a target of 5 characters is partial and one of 6 is not.
    partial = item.size() < at(parts.label) + parts.label.size();
  } else if (item.size() < text.size()) {
    // Without a label, the cut counts only when both characters around it belong to a word: "Hel"
    // is partial on "Hello there", "Hello" is not. Characters beyond ASCII count as word
    // characters here.
    partial = !IsAsciiPunctuationOrSpace(text[item.size()]) &&
              !IsAsciiPunctuationOrSpace(text[item.size() - 1]);
  }
  if (partial) {
    std::string message =
        "target " + Quote(item) + " matches only the beginning of " +
        (parts.HasLabel() ? "the label " + Quote(parts.label) + " of " : std::string()) + "line " +
        std::to_string(first);
    // A choice goes on reading right behind its item, so the rest of the cut label or word is what
    // appears; a jump reads the line from its start. A partial item ends inside the text, so the
    // substr stays in range.
    if (use.kind == TargetUse::Kind::kChoice) {
      message += ": the reader sees " + Quote(engine::SplitLine(text.substr(item.size())).display);
    }
    out.Add(line.At(item), Severity::kWarning, message);
  }
  // Separate from the partial match: one target can earn both warnings.
  if (lines.size() > 1) {
    out.Add(line.At(item), Severity::kWarning,
            "target " + Quote(item) + " begins lines " + LineList(lines) + ": the first, line " +
                std::to_string(first) + ", is taken");
  }
}

}  // namespace

// Looks the target up once, then reports either one error or any number of warnings. The list is a
// reference into the map's stored lookups, and nothing called from here starts another lookup
// while it is in use.
void CheckTarget(const Line& line, View item, const TargetUse& use, const Suspect& suspect,
                 Story& story, LineFindings& out) {
  const std::vector<std::size_t>& lines = story.map.LinesFoundBy(item);
  // The suspect's own position is read only when there is a suspicion; otherwise the finding
  // points at the target itself.
  const std::size_t where = suspect.kind == Suspect::Kind::kNone ? line.At(item) : suspect.at;
  // Text behind the last line end is no line, so a target that matches only there is reported here
  // too.
  if (lines.empty()) {
    std::string message = NotFound(item, use, suspect);
    // A label written with letters of another case: the search compares them exactly.
    if (const std::size_t near = story.map.FirstLineIgnoringCase(item); near != 0) {
      // Folding maps one character to one, so cutting the line to the target's length shows the
      // two spellings side by side.
      message += "; line " + std::to_string(near) + " begins with " +
                 Quote(story.map.TextOf(near).substr(0, item.size())) +
                 ", which differs only in the case of its letters, and targets match exactly";
    }
    out.Add(where, Severity::kError, message);
    // Found and CheckMatch both take the first line of the list, so they must not run on an empty
    // one.
    return;
  }
  Found(item, use, suspect, where, lines.front(), out);
  CheckMatch(line, item, use, lines, story, out);
}

}  // namespace tessivel::check
