/*
 * Looks for places where a story script will not do what its writer likely meant, and words each
 * as a finding with line, column and severity. CheckStory runs one Checker: Run first splits the
 * lines into parts and gathers the flags that commands switch on, then checks line by line, and
 * last judges labels and reachability, which need the whole story. Jumps and choices meet in
 * CheckTarget, which looks the target up in the ScriptMap, marks the line it leads to and passes
 * matches on to CheckMatch. Findings collect in one list, sorted by place at the end.
 */
#include "tessivel/core/story_check.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>

#include "player/engine/line_parts.h"
#include "scriptfile/codepage932.h"
#include "scriptfile/scriptcodec.h"
#include "terminaltext/terminal_text.h"
#include "tessivel/core/reachability.h"
#include "tessivel/core/script_map.h"

namespace tessivel {
namespace {

using View = std::u16string_view;
constexpr std::size_t npos = View::npos;
constexpr std::size_t kChoiceDigits = 5;
// A source line and its CR LF make one EncodeText call.
using scriptfile::kLongestLine;
// Counted in UTF-16 units: a text of 48 is quoted whole, while one of 49 is cut to its first 47
// with the ellipsis as the 48th.
constexpr std::size_t kLongestQuote = 48;

// A story text in a message: quoted, shortened, and harmless for the terminal.
std::string Quote(View text) {
  if (text.size() > kLongestQuote) {
    return "\"" + terminaltext::TerminalSafe(text.substr(0, kLongestQuote - 1)) + "…\"";
  }
  return "\"" + terminaltext::TerminalSafe(text) + "\"";
}

// Flag 0 is A and flag 4 is E. The same number indexes kJumpFlagLetters and picks the flag's bit
// in m_switchedOn.
std::string FlagName(int flag) { return std::string(1, static_cast<char>('A' + flag)); }

bool IsAsciiLetter(char16_t ch) { return (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z'); }
// Digits and all characters beyond ASCII answer false, so CheckMatch counts them as parts of a
// word, just like letters.
bool IsAsciiPunctuationOrSpace(char16_t ch) {
  return ch <= 0x7F && !IsAsciiLetter(ch) && !(ch >= u'0' && ch <= u'9');
}

// The items of a comma-separated list as views into it, split as ListItem splits them.
std::vector<View> Items(View list) {
  // An item's index has to stay its choice digit less one, so empty items are kept: "a,,b" gives
  // three, the middle one empty, and an empty list gives one empty item.
  std::vector<View> items;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = list.find(u',', start);
    // Without a further comma the length npos takes the rest. Behind a comma that ends the list,
    // `start` equals the list's size, which substr accepts, and the empty view still points at the
    // list's end, so At can place it.
    items.push_back(list.substr(start, comma == npos ? npos : comma - start));
    if (comma == npos) return items;
    start = comma + 1;
  }
}

std::string LineList(const std::vector<std::size_t>& lines) {
  std::string out;
  constexpr std::size_t kShown = 4;
  for (std::size_t i = 0; i < lines.size() && i < kShown; ++i) {
    // The word "and" goes before the last line only when that line is shown: three lines read "3,
    // 7 and 9", six read "3, 7, 9, 12 and 2 more".
    if (i > 0) out += i + 1 == lines.size() ? " and " : ", ";
    out += std::to_string(lines[i]);
  }
  if (lines.size() > kShown) out += " and " + std::to_string(lines.size() - kShown) + " more";
  return out;
}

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

class Checker {
 public:
  // Both arguments are kept as views, so the script and the author's lines must outlive the
  // checker.
  Checker(View script, std::span<const View> authorLines)
      : m_map(script), m_authorLines(authorLines) {}

  std::vector<Finding> Run() {
    const std::size_t count = m_map.LineCount();
    m_parts.reserve(count);
    m_commands.reserve(count);
    // Indexed by the 1-based line number itself, hence one slot more than there are lines; slot 0
    // stays unused. m_parts and m_commands are indexed by line - 1 instead.
    m_foundByTarget.assign(count + 1, false);
    // This pass has to finish before any check runs: CheckJump asks whether any command in the
    // story switches a flag on, even one on a later line, and CheckMatch reads the parts of
    // whichever line a target finds.
    for (std::size_t line = 1; line <= count; ++line) {
      m_parts.push_back(engine::SplitLine(m_map.TextOf(line)));
      m_commands.push_back(engine::ReadCommands(m_parts.back().commandPart));
      m_switchedOn |= m_commands.back().on;
    }
    for (std::size_t line = 1; line <= count; ++line) {
      CheckCharacters(line);
      CheckLength(line);
      CheckLineFeeds(line);
      CheckChoice(line);
      CheckCommand(line);
      CheckJump(line);
      CheckLookAlikes(line);
      CheckIndentedLabel(line);
    }
    // A separate pass, because a label may be found by a jump or choice on a later line;
    // m_foundByTarget is complete only once CheckTarget has run for the whole story.
    for (std::size_t line = 1; line <= count; ++line) CheckLabel(line);
    CheckReachability();
    if (const View tail = m_map.Tail(); !tail.empty()) {
      Add(count + 1, 0, Severity::kWarning,
          "text behind the last line break is never shown: a line needs a line end");
    }
    // Labels, reachability and the tail were added out of line order. The stable sort keeps
    // findings at the same line and column in the order the checks made them.
    std::stable_sort(m_findings.begin(), m_findings.end(), [](const Finding& a, const Finding& b) {
      return a.line != b.line ? a.line < b.line : a.column < b.column;
    });
    // The move is spelled out because a member is not moved from on return by itself; it leaves
    // the list spent, so Run is good for one call per checker.
    return std::move(m_findings);
  }

 private:
  // `at` is 0-based, as At and the searches give it, and becomes a 1-based column here. Callers
  // must not add the one themselves.
  void Add(std::size_t line, std::size_t at, Severity severity, std::string message) {
    m_findings.push_back({line, at + 1, severity, std::move(message)});
  }

  View Text(std::size_t line) const { return m_map.TextOf(line); }
  // Works by pointer difference, so `part` must be a view into this very line's text. A copy, such
  // as the upper-cased command words, or a view into another line would give a meaningless column.
  std::size_t At(std::size_t line, View part) const {
    return static_cast<std::size_t>(part.data() - Text(line).data());
  }

  // Characters that the .tvn cannot hold as written. One with no code at all becomes "?"; one
  // that the code page writes as a single-byte stand-in (é as e) reads back as that stand-in.
  // The full-width forms that stand in for the JIS characters Linux input methods type (〜 for
  // ～) look the same to the reader and are not reported.
  void CheckCharacters(std::size_t line) {
    // Lines beyond the author's list are passed over here, whereas the length and line feed checks
    // fall back to the script's own text for them.
    if (line > m_authorLines.size()) return;
    const View text = m_authorLines[line - 1];
    std::size_t column = 0;
    for (std::size_t i = 0; i < text.size(); ++i, ++column) {
      // Joins a surrogate pair into its code point: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200
      // = 0x1F600. Any other unit stands for itself.
      const char32_t cp = scriptfile::IsSurrogatePairAt(text, i)
                              ? 0x10000 + ((static_cast<char32_t>(text[i]) - 0xD800) << 10) +
                                    (static_cast<char32_t>(text[i + 1]) - 0xDC00)
                              : text[i];
      // The test is a round trip: encode the character, read the code back and compare. A code
      // point above U+FFFF can never equal the single UTF-16 unit read back, so it passes only if
      // its code is negative. Negative codes are let through even when they read back differently,
      // which is how the look-alike full-width forms stay unreported.
      const std::int16_t code = scriptfile::CodeAt(text, i);
      const char16_t readBack = scriptfile::CharOf(code);
      if (readBack == cp || code < 0) continue;
      // The longest name, "U+10FFFF", needs nine bytes with its closing zero.
      char name[16];
      std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(cp));
      const std::string what = cp == 0xFFFD
                                   ? std::string("a malformed UTF-8 sequence (read as U+FFFD)")
                                   : "character " + std::string(name);
      if (code == scriptfile::kUnmappableCode) {
        Add(line, column, Severity::kError,
            what + " has no code page 932 code: the reader sees \"?\" in its place");
      } else {
        Add(line, column, Severity::kWarning,
            what + " has no code page 932 code of its own: the reader sees " +
                Quote(View(&readBack, 1)) + " in its place");
      }
    }
  }

  // A line feed without CR does not end a line for the converter: the reader gets the lines
  // around it as one.
  void CheckLineFeeds(std::size_t line) {
    const View text = line <= m_authorLines.size() ? m_authorLines[line - 1] : Text(line);
    // Only the first line feed is reported, so a line that swallowed many others gives one
    // finding.
    const std::size_t feed = text.find(u'\n');
    if (feed == npos) return;
    Add(line, feed, Severity::kError,
        "line feed without CR: only CR LF or CR end a line, so the reader gets all the text up to "
        "the next CR as one line (save the story with CR LF line ends)");
  }

  void CheckLength(std::size_t line) {
    const View text = line <= m_authorLines.size() ? m_authorLines[line - 1] : Text(line);
    if (text.size() <= kLongestLine) return;
    // The column of the first character over the limit, counting a surrogate pair as one.
    std::size_t column = 0;
    // `i` runs over UTF-16 units, the measure of the limit, while `column` counts characters.
    // Without pairs the finding lands on column kLongestLine + 1; each whole pair within the limit
    // moves it one to the left.
    for (std::size_t i = 0; i < kLongestLine; ++i, ++column) {
      if (text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < kLongestLine) ++i;
    }
    // Author lines are what the converter still has to encode, so there the length stops the
    // conversion; a line taken from the script itself is already converted.
    const std::string consequence = line <= m_authorLines.size()
                                        ? ", so the converter refuses the story"
                                        : ", more than the converter ever writes";
    Add(line, column, Severity::kError,
        "line of " + std::to_string(text.size()) + " characters: a line holds at most " +
            std::to_string(kLongestLine) + consequence);
  }

  void CheckChoice(std::size_t line) {
    const engine::LineParts& parts = m_parts[line - 1];
    if (!parts.HasChoice()) return;
    const std::size_t marker = At(line, parts.choiceMarker);
    if (parts.choiceList.empty()) {
      Add(line, marker, Severity::kWarning,
          "nothing behind \"??\": no choice is offered, and the story reads on");
      return;
    }
    const std::vector<View> items = Items(parts.choiceList);
    // A "::" behind "??" is no command part: it is read as part of a choice target.
    std::size_t swallowedItem = npos;
    Suspect swallowed;
    if (const std::size_t colons = parts.choiceList.find(u"::"); colons != npos) {
      swallowed.kind = Suspect::Kind::kSwallowedCommand;
      swallowed.at = At(line, parts.choiceList) + colons;
      swallowed.text = parts.choiceList.substr(colons);
      // The number of commas in front of the "::" is the index of the item that holds it: in
      // "x,y::z" one comma comes first, so it is item 1, the choice with digit 2. The quoted text
      // runs to the end of the list, later commas included.
      swallowedItem = static_cast<std::size_t>(
          std::count(parts.choiceList.begin(),
                     parts.choiceList.begin() + static_cast<std::ptrdiff_t>(colons), u','));
    }
    if (items.size() > kChoiceDigits) {
      // Points at the comma in front of the sixth item, where the surplus begins.
      Add(line, At(line, items[kChoiceDigits]) - 1, Severity::kWarning,
          std::to_string(items.size()) +
              " choice targets: only the first five can be chosen, with the digits 1 to 5");
    }
    for (std::size_t index = 0; index < items.size() && index < kChoiceDigits; ++index) {
      const View item = items[index];
      const int digit = static_cast<int>(index) + 1;
      if (item.empty()) {
        const std::size_t at = At(line, item);
        // An empty item has no character of its own to point at, so the column is that of the
        // comma before it: in "a,,b" the first comma. The first item has no comma before it and is
        // reported where it would start.
        Add(line, index == 0 ? at : at - 1, Severity::kWarning,
            "choice " + std::to_string(digit) + " is empty: the digit " + std::to_string(digit) +
                " does nothing");
        continue;
      }
      Suspect suspect;
      // A target carries one suspicion at most, and the swallowed command outranks the space
      // behind a comma, because it also means that a flag change is lost.
      if (index == swallowedItem) {
        suspect = swallowed;
      } else if (item.front() == u' ') {
        suspect = {Suspect::Kind::kCommaSpace, At(line, item), {}};
      }
      CheckTarget(line, item, {TargetUse::Kind::kChoice, digit, {}}, suspect);
    }
    // CheckTarget reports a swallowed command within the first five items. Later items are not
    // looked up, so without this the lost flag change would go unmentioned.
    if (swallowedItem != npos && swallowedItem >= kChoiceDigits) {
      Add(line, swallowed.at, Severity::kWarning,
          "command part " + Quote(swallowed.text) +
              " behind \"??\" is read as part of a choice target: no flag changes");
    }
  }

  void CheckCommand(std::size_t line) {
    const engine::LineParts& parts = m_parts[line - 1];
    if (!parts.HasCommand()) return;
    // Offsets found in `words` are used below to cut text out of commandPart and to compute
    // columns, so the upper-casing has to keep each character in its place.
    const std::u16string words = engine::UpperCased(parts.commandPart);
    const std::size_t base = At(line, parts.commandPart);

    struct Occurrence {
      std::size_t at;
      std::size_t length;
      int word;  // index in kFlagWords, or -1 for the end word
    };
    std::vector<Occurrence> found;
    std::vector<bool> covered(words.size(), false);
    const auto collect = [&](View word, int index) {
      // The search resumes one character further on, not behind the word, so overlapping
      // occurrences are found too. `covered` marks each character that belongs to at least one
      // command word.
      for (std::size_t at = words.find(word); at != npos; at = words.find(word, at + 1)) {
        found.push_back({at, word.size(), index});
        std::fill_n(covered.begin() + static_cast<std::ptrdiff_t>(at), word.size(), true);
      }
    };
    for (std::size_t i = 0; i < engine::kFlagWords.size(); ++i) {
      collect(engine::kFlagWords[i].word, static_cast<int>(i));
    }
    collect(engine::kEndWord, -1);
    std::sort(found.begin(), found.end(),
              [](const Occurrence& a, const Occurrence& b) { return a.at < b.at; });

    // A command word inside a longer word: the letters around it are no command word.
    for (std::size_t start = 0; start < words.size();) {
      if (!IsAsciiLetter(words[start])) {
        ++start;
        continue;
      }
      std::size_t end = start;
      while (end < words.size() && IsAsciiLetter(words[end])) ++end;
      // A run of letters made up wholly of command words is taken as meant. In "WEEKEND" the end
      // word covers only the last three letters, so, unless other words cover the rest, the run is
      // reported with what it sets off; "ENDEND" is covered throughout and passes. Only the first
      // word inside a run is named.
      const bool whole =
          std::all_of(covered.begin() + static_cast<std::ptrdiff_t>(start),
                      covered.begin() + static_cast<std::ptrdiff_t>(end), [](bool c) { return c; });
      const auto inside = std::find_if(found.begin(), found.end(), [&](const Occurrence& o) {
        return o.at >= start && o.at + o.length <= end;
      });
      if (!whole && inside != found.end()) {
        const View written = parts.commandPart.substr(start, end - start);
        std::string effect;
        if (inside->word < 0) {
          effect = "holds the end word \"END\": the story ends here";
        } else {
          const engine::CommandWord& word =
              engine::kFlagWords[static_cast<std::size_t>(inside->word)];
          effect = "holds the command word " + Quote(word.word) + ": it switches flag " +
                   FlagName(word.flag) + (word.value == engine::kFlagOn ? " on" : " off");
        }
        Add(line, base + start, Severity::kWarning, Quote(written) + " " + effect);
      }
      start = end;
    }

    // A flag switched both ways: the off words are applied last.
    for (int flag = 0; flag < 5; ++flag) {
      const auto on = std::find_if(found.begin(), found.end(), [&](const Occurrence& o) {
        // The test for word >= 0 must come first: the end word's -1, cast to size_t, would index
        // far outside kFlagWords.
        return o.word >= 0 && engine::kFlagWords[static_cast<std::size_t>(o.word)].flag == flag &&
               engine::kFlagWords[static_cast<std::size_t>(o.word)].value == engine::kFlagOn;
      });
      const auto off = std::find_if(found.begin(), found.end(), [&](const Occurrence& o) {
        return o.word >= 0 && engine::kFlagWords[static_cast<std::size_t>(o.word)].flag == flag &&
               engine::kFlagWords[static_cast<std::size_t>(o.word)].value == engine::kFlagOff;
      });
      if (on == found.end() || off == found.end()) continue;
      Add(line, base + off->at, Severity::kWarning,
          "flag " + FlagName(flag) +
              " is switched both on and off in one command part: it ends off");
    }

    // CheckJump skips lines whose command ends the story, so this is the one place where such a
    // jump is mentioned. The quote runs from the jump marker to the end of the text in front of
    // the command.
    if (m_commands[line - 1].ends && parts.HasJump()) {
      Add(line, At(line, parts.jumpMarker), Severity::kWarning,
          "the jump " +
              Quote(parts.beforeCommand.substr(At(line, parts.jumpMarker) -
                                               At(line, parts.beforeCommand))) +
              " is never taken: the end word behind \"::\" stops the story first, and the title "
              "shows " +
              Quote(parts.beforeCommand));
    }
  }

  void CheckJump(std::size_t line) {
    const engine::LineParts& parts = m_parts[line - 1];
    if (!parts.HasJump() || m_commands[line - 1].ends) return;
    const View text = Text(line);
    const std::size_t marker = At(line, parts.jumpMarker);
    if (parts.jumpFlag < 0) {
      if (parts.jumpTargets.empty()) return;  // the story reads on with the next line
      Suspect suspect;
      const std::size_t letter = marker + 2;
      // Only a lone letter a to e is suspicious: ">>b x" looks like a jump on a flag, while
      // ">>bridge" is plainly a target because another letter follows.
      if (letter < text.size() && text[letter] >= u'a' && text[letter] <= u'e' &&
          (letter + 1 >= text.size() || !IsAsciiLetter(text[letter + 1]))) {
        suspect = {Suspect::Kind::kLowerCaseLetter, letter, parts.jumpTargets};
      } else if (const View targets = parts.jumpTargets;
                 targets.size() > 1 && At(line, targets) > marker + 2 &&
                 engine::kJumpFlagLetters.find(targets[0]) != npos && !IsAsciiLetter(targets[1])) {
        suspect = {Suspect::Kind::kSpacedLetter, At(line, targets), targets};
      }
      CheckTarget(line, parts.jumpTargets, {TargetUse::Kind::kJump, 0, parts.display}, suspect);
      return;
    }
    // Three characters without a closing zero, so the view made from them must be given its
    // length.
    const char16_t conditional[] = {
        u'>', u'>', engine::kJumpFlagLetters[static_cast<std::size_t>(parts.jumpFlag)]};
    // The first ">>" comes first, so the marker that decided lies at or behind it.
    const std::size_t letter = text.find(View(conditional, 3), marker) + 2;
    const std::vector<View> items = Items(parts.jumpTargets);
    // The order matters: item 0 is the target for the flag on, item 1 for the flag off.
    const std::array<TargetUse::Kind, 2> kinds{TargetUse::Kind::kJumpFlagOn,
                                               TargetUse::Kind::kJumpFlagOff};
    for (std::size_t index = 0; index < 2 && index < items.size(); ++index) {
      const View item = items[index];
      if (item.empty()) continue;  // the story reads on with the next line
      Suspect suspect;
      if (index > 0 && item.front() == u' ')
        suspect = {Suspect::Kind::kCommaSpace, At(line, item), {}};
      CheckTarget(line, item, {kinds[index], parts.jumpFlag, parts.display}, suspect);
    }
    if (items.size() > 2) {
      Add(line, At(line, items[2]) - 1, Severity::kWarning,
          "a jump on flag " + FlagName(parts.jumpFlag) +
              " takes only its first two targets: the rest is never used");
    }
    // With the flag never switched on, the second target or reading on is what happens.
    // CheckTarget has still looked up the first target, so a line can get both findings.
    if ((m_switchedOn & (1u << parts.jumpFlag)) == 0) {
      const std::string flag = FlagName(parts.jumpFlag);
      const View otherwise = items.size() > 1 ? items[1] : View();
      const std::string where = otherwise.empty() ? "the story reads on with the next line"
                                                  : "the jump goes to " + Quote(otherwise);
      // Flags A to C get the flat "every time"; D and E, numbers 3 and 4, can come in switched on
      // from a story read before, so their message leaves that open.
      if (parts.jumpFlag < 3) {
        Add(line, letter, Severity::kWarning,
            "nothing in this story switches flag " + flag + " on: " + where + " every time");
      } else {
        Add(line, letter, Severity::kWarning,
            "nothing in this story switches flag " + flag + " on: " + where +
                " unless a story read before left flag " + flag + " on");
      }
    }
  }

  // `item` must be a non-empty view into the line: At needs the view, and CheckMatch reads the
  // item's last character. Callers skip empty items first. A target that finds nothing is an
  // error, with the suspicion added as its likely cause; one that is found gives warnings at most.
  void CheckTarget(std::size_t line, View item, const TargetUse& use, const Suspect& suspect) {
    const std::vector<std::size_t>& lines = m_map.LinesFoundBy(item);
    const std::size_t at = At(line, item);
    const std::size_t where = suspect.kind == Suspect::Kind::kNone ? at : suspect.at;
    if (lines.empty()) {
      std::string message;
      switch (use.kind) {
        case TargetUse::Kind::kJump:
          message = "jump target " + Quote(item) + " begins no line: the story stops at " +
                    Quote(use.display);
          break;
        case TargetUse::Kind::kJumpFlagOn:
        case TargetUse::Kind::kJumpFlagOff: {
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
              " (a flag letter must stand right behind \">>\"; with a space in between the "
              "jump is a plain one to all the text behind it)";
          break;
      }
      Add(line, where, Severity::kError, message);
      return;
    }
    const std::size_t first = lines.front();
    // Only the first line found is marked, since that is where the reader is taken. A later line
    // with the same beginning still counts as unfound for CheckLabel.
    m_foundByTarget[first] = true;
    switch (suspect.kind) {
      case Suspect::Kind::kNone:
        break;
      case Suspect::Kind::kCommaSpace:
        Add(line, where, Severity::kWarning,
            "space behind a comma: the target is " + Quote(item) +
                ", space included, and it finds line " + std::to_string(first));
        break;
      case Suspect::Kind::kSwallowedCommand:
        Add(line, where, Severity::kWarning,
            "command part " + Quote(suspect.text) + " behind \"??\" is read as part of choice " +
                std::to_string(use.number) + ": no flag changes");
        break;
      case Suspect::Kind::kSpacedLetter:
        break;  // found as written: a plain jump to a line that begins so
      case Suspect::Kind::kLowerCaseLetter:
        Add(line, where, Severity::kWarning,
            "a lower-case letter behind \">>\" makes a plain jump, not one on a flag: it goes to " +
                Quote(item) + " at line " + std::to_string(first));
        break;
    }
    // Runs even after a suspicion was reported, so one target can yield several warnings.
    CheckMatch(line, item, use, lines);
  }

  // A target that stops inside its line's label or word, or that begins several lines.
  void CheckMatch(std::size_t line, View item, const TargetUse& use,
                  const std::vector<std::size_t>& lines) {
    const std::size_t first = lines.front();
    const View text = Text(first);
    const engine::LineParts& parts = m_parts[first - 1];
    bool partial = false;
    if (parts.HasLabel()) {
      // The target must reach the label's end, counted from the start of the line so that leading
      // spaces are included. For a seven-character label at the line's start, a target of four
      // characters is partial and one of seven is not.
      partial = item.size() < At(first, parts.label) + parts.label.size();
    } else if (item.size() < text.size()) {
      // Partial when the cut falls between two word characters: "Chapter 1" against "Chapter 12"
      // is cut between 1 and 2 and is reported, while "Chapter" is followed by a space and is not.
      partial = !IsAsciiPunctuationOrSpace(text[item.size()]) &&
                !IsAsciiPunctuationOrSpace(text[item.size() - 1]);
    }
    if (partial) {
      std::string message =
          "target " + Quote(item) + " matches only the beginning of " +
          (parts.HasLabel() ? "the label " + Quote(parts.label) + " of " : std::string()) +
          "line " + std::to_string(first);
      if (use.kind == TargetUse::Kind::kChoice) {
        // Whatever the target did not match is left over as the choice's text: target "[sta" on
        // "[start] Home" leaves "rt] Home", which is split afresh to get what is displayed.
        message +=
            ": the reader sees " + Quote(engine::SplitLine(text.substr(item.size())).display);
      }
      Add(line, At(line, item), Severity::kWarning, message);
    }
    if (lines.size() > 1) {
      Add(line, At(line, item), Severity::kWarning,
          "target " + Quote(item) + " begins lines " + LineList(lines) + ": the first, line " +
              std::to_string(first) + ", is taken");
    }
  }

  // Markers typed in their full-width forms, as a Japanese input method gives them, are story
  // text: the reader sees them in the title.
  void CheckLookAlikes(std::size_t line) {
    const engine::LineParts& parts = m_parts[line - 1];
    static constexpr std::array<std::pair<View, View>, 3> kLookAlikes{
        {{u"\uFF1F\uFF1F", u"??"}, {u"\uFF1A\uFF1A", u"::"}, {u"\uFF1E\uFF1E", u">>"}}};
    for (const auto& [wide, marker] : kLookAlikes) {
      // Only the displayed text is searched, and only the first place of each pair is reported.
      if (const std::size_t at = parts.display.find(wide); at != npos) {
        Add(line, At(line, parts.display) + at, Severity::kWarning,
            "full-width " + Quote(wide) + " is story text, not the marker " + Quote(marker) +
                ": the reader sees it in the title");
      }
    }
  }

  // A label behind an ideographic space or a tab is no label: only ordinary spaces are trimmed.
  void CheckIndentedLabel(std::size_t line) {
    const engine::LineParts& parts = m_parts[line - 1];
    if (parts.HasLabel() || parts.line.empty()) return;
    // Ordinary spaces are in the set as well, so a mixture such as a tab and then a space in front
    // of the bracket is still caught. With `first` at 0 nothing stands in front, and without a
    // closing bracket the text does not look like a label.
    const std::size_t first = parts.line.find_first_not_of(u"\u3000\t ");
    if (first == 0 || first == npos || parts.line[first] != u'[') return;
    const std::size_t close = parts.line.find(u']', first);
    if (close == npos) return;
    Add(line, At(line, parts.line), Severity::kWarning,
        (parts.line[0] == u'\t' ? std::string("a tab") : std::string("an ideographic space")) +
            " in front of " + Quote(parts.line.substr(first, close - first + 1)) +
            ": only ordinary spaces are trimmed, so it is no label, and the reader sees it");
  }

  void CheckLabel(std::size_t line) {
    const engine::LineParts& parts = m_parts[line - 1];
    if (!parts.HasLabel()) return;
    if (line == 1) {
      Add(line, At(line, parts.label), Severity::kWarning,
          "label " + Quote(parts.label) +
              " on the first line: no jump or choice finds it, since targets are sought behind a "
              "line break");
      return;
    }
    // A target can itself begin with a space: the second item of "a, [x]" is " [x]" and finds a
    // line indented by one space. Such a line was marked by CheckTarget and is not reported.
    if (Text(line).front() == u' ' && !m_foundByTarget[line]) {
      Add(line, 0, Severity::kWarning,
          "spaces in front of label " + Quote(parts.label) +
              ": no jump or choice finds it, since a target must stand right behind the line "
              "break");
    }
  }

  void CheckReachability() {
    const std::vector<bool> reached = ReachedLines(m_map);
    const std::size_t count = reached.size();
    // The header has no step: either the reached line is skipped, or the inner loop runs through
    // the whole unreached stretch, moving on at least one line.
    for (std::size_t line = 1; line <= count;) {
      if (reached[line - 1]) {
        ++line;
        continue;
      }
      std::size_t first = 0;
      std::size_t last = 0;
      for (; line <= count && !reached[line - 1]; ++line) {
        if (engine::Trim(Text(line)).empty()) continue;
        if (first == 0) first = line;
        last = line;
      }
      if (first == 0) continue;  // blank lines only: nothing the reader misses
      const std::string reason =
          "no path from the first line reaches it, whatever the choices and flags";
      if (first == last) {
        Add(first, 0, Severity::kWarning, "this line is never shown: " + reason);
      } else {
        Add(first, 0, Severity::kWarning,
            "lines " + std::to_string(first) + " to " + std::to_string(last) +
                " are never shown: no path from the first line reaches them, whatever the choices "
                "and flags");
      }
    }
  }

  ScriptMap m_map;
  std::span<const View> m_authorLines;
  std::vector<engine::LineParts> m_parts;
  std::vector<engine::CommandEffect> m_commands;  // line for line with m_parts
  std::vector<bool> m_foundByTarget;
  // One bit per flag, bit 0 for A, joined over all lines whether or not the reader can reach them.
  unsigned m_switchedOn = 0;
  std::vector<Finding> m_findings;
};

}  // namespace

std::vector<Finding> CheckStory(View script, std::span<const View> authorLines) {
  return Checker(script, authorLines).Run();
}

// Gives "file:line:column: severity: message". Only the file name is escaped here; story text
// inside a message already went through Quote when the check built it.
std::string FormatFinding(std::string_view fileName, const Finding& finding) {
  return terminaltext::TerminalSafeBytes(fileName) + ":" + std::to_string(finding.line) + ":" +
         std::to_string(finding.column) + ": " +
         (finding.severity == Severity::kError ? "error" : "warning") + ": " + finding.message;
}

}  // namespace tessivel
