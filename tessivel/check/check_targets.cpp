// A target of a jump or choice: not found (with what may have gone wrong in writing it), found
// only by the beginning of a label or word, or found at several lines.

#include <vector>

#include "tessivel/check/check_core.h"
#include "tessivel/translation/translation.h"

namespace tessivel::check {
namespace {

// "3, 5 and 8", or "3, 5, 8, 13 and 2 more" past four lines.
std::string LineList(const TargetLines& lines) {
  constexpr std::size_t kShown = TargetLines::kKept;  // all the lines that are kept
  // Past the kept lines, every kept one is listed and the rest only counted: six lines with four
  // kept give four numbers "and 2 more". Otherwise the last is held back for the "and": 3, 5 and 8
  // give listed = 2. Needs at least two lines, since one would leave nothing before the "and" and
  // none would wrap size() - 1; CheckMatch asks only for more than one.
  const std::size_t listed = lines.size() > kShown ? kShown : lines.size() - 1;
  std::string out;
  for (std::size_t i = 0; i < listed; ++i) {
    if (i > 0) out += ", ";
    out += std::to_string(lines.first[i]);
  }
  if (lines.size() > kShown) {
    return Fill(Tr("{lines} and {more} more"),
                {{"lines", out}, {"more", std::to_string(lines.size() - kShown)}});
  }
  // Here size() is at most kShown, so the last index still lies among the kept lines.
  return Fill(Tr("{lines} and {last}"),
              {{"lines", out}, {"last", std::to_string(lines.first[lines.size() - 1])}});
}

// Builds the message in two steps: what the reader meets, chosen by the kind of use, then a clause
// in parentheses for what may have gone wrong. CheckTarget appends its own hint behind both.
std::string NotFound(View item, const TargetUse& use, const Suspect& suspect) {
  const char* text = "";
  switch (use.kind) {
    case TargetUse::Kind::kJump:
      text = Tr("jump target {target} begins no line: the story stops at {title}");
      break;
    case TargetUse::Kind::kJumpFlagOn:
      text =
          Tr("jump target {target} for flag {flag} on begins no line: with flag {flag} on the "
             "story stops at {title}");
      break;
    case TargetUse::Kind::kJumpFlagOff:
      text =
          Tr("jump target {target} for flag {flag} off begins no line: with flag {flag} off the "
             "story stops at {title}");
      break;
    case TargetUse::Kind::kChoice:
      text = Tr("choice {digit} {target} begins no line: the digit {digit} does nothing");
      break;
  }
  // `number` is a flag for conditional jumps but a digit for choices, so FlagName is asked only
  // when it really holds a flag.
  const bool onFlag =
      use.kind == TargetUse::Kind::kJumpFlagOn || use.kind == TargetUse::Kind::kJumpFlagOff;
  std::string message = Fill(text, {{"target", Quote(item)},
                                    {"title", Quote(use.display)},
                                    {"flag", onFlag ? FlagName(use.number) : std::string()},
                                    {"digit", std::to_string(use.number)}});
  switch (suspect.kind) {
    case Suspect::Kind::kNone:
      break;
    case Suspect::Kind::kCommaSpace:
      message += Tr(" (the space behind the comma is part of the target)");
      break;
    case Suspect::Kind::kSwallowedCommand:
      message += Fill(Tr(" (the command part {part} behind \"??\" is read as part of it, and no "
                         "flag changes)"),
                      {{"part", Quote(suspect.text)}});
      break;
    case Suspect::Kind::kLowerCaseLetter:
      message +=
          Tr(" (a lower-case letter behind \">>\" makes a plain jump to all the text behind it)");
      break;
    case Suspect::Kind::kSpacedLetter:
      message +=
          Tr(" (a flag letter must stand right behind \">>\"; with a space in between the "
             "jump is a plain one to all the text behind it)");
      break;
  }
  return message;
}

// A target found as written, though perhaps not as meant.
void Found(View item, const TargetUse& use, const Suspect& suspect, std::size_t where,
           std::size_t first, LineFindings& out) {
  switch (suspect.kind) {
    case Suspect::Kind::kNone:
    case Suspect::Kind::kSpacedLetter:  // a plain jump to a line that begins so
      break;
    // The search takes the space literally: the second target of ">>A[x], [y]" is " [y]", which
    // finds only a line beginning with that space.
    case Suspect::Kind::kCommaSpace:
      out.Add(where, Severity::kWarning,
              Fill(Tr("space behind a comma: the target is {target}, space included, and it finds "
                      "line {line}"),
                   {{"target", Quote(item)}, {"line", std::to_string(first)}}));
      break;
    case Suspect::Kind::kSwallowedCommand:
      out.Add(where, Severity::kWarning,
              Fill(Tr("command part {part} behind \"??\" is read as part of choice {digit}: no "
                      "flag changes"),
                   {{"part", Quote(suspect.text)}, {"digit", std::to_string(use.number)}}));
      break;
    case Suspect::Kind::kLowerCaseLetter:
      out.Add(where, Severity::kWarning,
              Fill(Tr("a lower-case letter behind \">>\" makes a plain jump, not one on a flag: it "
                      "goes to {target} at line {line}"),
                   {{"target", Quote(item)}, {"line", std::to_string(first)}}));
      break;
  }
}

// A target that stops inside its line's label or word, or that begins several lines.
void CheckMatch(const Line& line, View item, const TargetUse& use, const TargetLines& lines,
                Story& story, LineFindings& out) {
  // CheckTarget returns early when nothing is found, so there is a first line to read.
  const std::size_t first = lines.front();
  const View text = story.map.TextOf(first);
  const engine::LineParts parts = engine::SplitLine(text);
  const auto at = [&](View part) { return static_cast<std::size_t>(part.data() - text.data()); };
  bool partial = false;
  // The label's end is measured from the start of the line, so spaces in front of it count just as
  // they do in the target. With a label ending at place 5, a target of 3 characters is partial and
  // one of 5 is not.
  if (parts.HasLabel()) {
    partial = item.size() < at(parts.label) + parts.label.size();
  } else if (item.size() < text.size()) {
    // The cut is inside a word only when neither of its neighbours is ASCII punctuation or a
    // space. On "Go home", "Go h" cuts between "h" and "o" and is partial, while "Go" stops at the
    // space and is not. The item must not be empty, or size() - 1 would wrap.
    partial = !IsAsciiPunctuationOrSpace(text[item.size()]) &&
              !IsAsciiPunctuationOrSpace(text[item.size() - 1]);
  }
  if (partial) {
    std::string message = Fill(
        parts.HasLabel()
            ? Tr("target {target} matches only the beginning of the label {label} of line "
                 "{line}")
            : Tr("target {target} matches only the beginning of line {line}"),
        {{"target", Quote(item)}, {"label", Quote(parts.label)}, {"line", std::to_string(first)}});
    // What follows the target is split afresh as a line: "Go h" on "Go home" leaves "ome" to be
    // split.
    if (use.kind == TargetUse::Kind::kChoice) {
      message += Fill(Tr(": the reader sees {shown}"),
                      {{"shown", Quote(engine::SplitLine(text.substr(item.size())).display)}});
    }
    out.Add(line.At(item), Severity::kWarning, message);
  }
  // Independent of the partial match: one target can get both warnings.
  if (lines.size() > 1) {
    out.Add(line.At(item), Severity::kWarning,
            Fill(Tr("target {target} begins lines {lines}: the first, line {line}, is taken"),
                 {{"target", Quote(item)},
                  {"lines", LineList(lines)},
                  {"line", std::to_string(first)}}));
  }
}

}  // namespace

// One lookup decides the course: no line gives a single error, with the suspicion and one hint in
// its text; a found line gives only warnings, from Found and then CheckMatch. `item` must be a
// view into `line.text` that is not empty, because its place comes from pointer subtraction and
// its first character is read.
void CheckTarget(const Line& line, View item, const TargetUse& use, const Suspect& suspect,
                 Story& story, LineFindings& out) {
  const TargetLines lines = story.map.LinesFoundBy(item);
  // A suspicion brings its own place, so the finding points at the cause; without one `at` is just
  // 0, and the target's start is used.
  const std::size_t where = suspect.kind == Suspect::Kind::kNone ? line.At(item) : suspect.at;
  if (lines.empty()) {
    std::string message = NotFound(item, use, suspect);
    // A label written with letters of another case: the search compares them exactly.
    if (const std::size_t near = story.map.FirstLineIgnoringCase(item); near != 0) {
      // Only as much of that line is quoted as the target is long, which sets the two spellings
      // side by side.
      message += Fill(Tr("; line {line} begins with {text}, which differs only in the case of its "
                         "letters, and targets match exactly"),
                      {{"line", std::to_string(near)},
                       {"text", Quote(story.map.TextOf(near).substr(0, item.size()))}});
    } else if (const std::size_t labelled =
                   item.front() == u'[' ? 0 : story.map.FirstLineLabelled(item);
               labelled != 0) {
      // The label's text without its brackets: they belong to the target.
      const View label = story.map.TextOf(labelled).substr(0, item.size() + 2);
      // Two characters more than the target make room for the brackets: "end" takes five and shows
      // "[end]". A target that already begins with "[" never gets this hint.
      message += Fill(Tr("; line {line} is labelled {label}, and a label's brackets belong to the "
                         "target: write the target as {label}"),
                      {{"line", std::to_string(labelled)}, {"label", Quote(label)}});
    } else {
      message += Fill(Tr("; a line it finds must begin with exactly {target}, right behind the "
                         "line break"),
                      {{"target", Quote(item)}});
    }
    // Returning here keeps lines.front() below from being read when there are no lines.
    out.Add(where, Severity::kError, message);
    return;
  }
  Found(item, use, suspect, where, lines.front(), out);
  CheckMatch(line, item, use, lines, story, out);
}

}  // namespace tessivel::check
