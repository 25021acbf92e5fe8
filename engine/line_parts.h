#pragma once
// One story line taken apart into its markers, exactly as a step reads it, so that the stepping
// engine and anything that checks a story read lines by the same rules.
//
// A line is read as: [label] display text >> jump :: commands ?? choices. Each part runs to the
// end of what is left of the line when it is taken off, from the choice part backwards.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/story_state.h"

namespace engine {

// Removes the ordinary spaces at both ends; the ideographic space that indents Japanese text
// and tabs stay. The result always points into `text`, also when it is empty.
std::u16string_view Trim(std::u16string_view text);

// The length of the label that `line`, trimmed, begins with ("[...]" up to and including the
// first "]"), or 0 when it begins with none.
std::size_t LabelLength(std::u16string_view line);

// The parts of one line. Every view points into the text given to SplitLine, so a part's place
// in the line is its data() minus the line's data().
struct LineParts {
  std::u16string_view line;           // the whole line, trimmed
  std::u16string_view label;          // "[...]" up to and including the first "]"
  std::u16string_view choiceMarker;   // the first "??"
  std::u16string_view choiceList;     // behind it, trimmed: what ChoiceList becomes
  std::u16string_view commandMarker;  // the first "::" of what the choice part left
  std::u16string_view commandPart;    // behind it, trimmed, as written (not upper-cased)
  std::u16string_view beforeCommand;  // in front of it, trimmed: the title the command part sets
  std::u16string_view jumpMarker;     // the first ">>" of what the command part left
  int jumpFlag = -1;                  // 0 to 4 for a conditional jump on FlagA to FlagE, else -1
  std::u16string_view jumpTargets;    // the target text, or the list of a conditional jump
  std::u16string_view display;        // what the title shows at the end of the step

  // A label holds at least its brackets and a marker its two characters, so a part is there
  // exactly when they are not empty; the part behind a marker may be.
  bool HasLabel() const { return !label.empty(); }
  bool HasChoice() const { return !choiceMarker.empty(); }
  bool HasCommand() const { return !commandMarker.empty(); }
  bool HasJump() const { return !jumpMarker.empty(); }
};

// Takes apart `line`, the text from where a step reads up to the line end (not included).
LineParts SplitLine(std::u16string_view line);

// A command word and what it does. ReadCommands seeks them in this order, so a command part
// holding both AON and AOFF leaves FlagA off.
struct CommandWord {
  std::u16string_view word;
  int flag;            // 0 to 4 for FlagA to FlagE
  std::int16_t value;  // kFlagOn or kFlagOff
};
inline constexpr std::array<CommandWord, 10> kFlagWords{{
    {u"AON", 0, kFlagOn},
    {u"BON", 1, kFlagOn},
    {u"CON", 2, kFlagOn},
    {u"DON", 3, kFlagOn},
    {u"EON", 4, kFlagOn},
    {u"AOFF", 0, kFlagOff},
    {u"BOFF", 1, kFlagOff},
    {u"COFF", 2, kFlagOff},
    {u"DOFF", 3, kFlagOff},
    {u"EOFF", 4, kFlagOff},
}};
inline constexpr std::u16string_view kEndWord = u"END";

// The letters behind ">>" that make a conditional jump, in the order they are tested; the
// letter's index is its flag (A is FlagA).
inline constexpr std::u16string_view kJumpFlagLetters = u"ABCDE";

// What a command part does, the flags as bit sets (bit 0 is FlagA).
struct CommandEffect {
  unsigned on = 0;    // the flags it leaves on
  unsigned off = 0;   // the flags it leaves off; a flag switched both ways ends off
  bool ends = false;  // it holds the end word: the story stops
};

// Reads the command part as written. The words are sought as plain substrings of its upper-cased
// copy, so any spelling counts, and so does a word inside a longer one ("DONE" switches FlagD on,
// "WEEKEND" ends the story).
CommandEffect ReadCommands(std::u16string_view commandPart);

// The text the line's jump goes to, with the flags in `flagsOn` (bit 0 is FlagA) on: all the
// target text of a plain jump; for a conditional one, the first item of its list when its flag is
// on, else the second. Empty when there is none (no jump, no target text, or a missing or empty
// item): then the story reads on with the next line.
std::u16string JumpTarget(const LineParts& parts, unsigned flagsOn);
// The same as a view into the line that `parts` took apart, for a step that only looks it up.
std::u16string_view JumpTargetView(const LineParts& parts, unsigned flagsOn);

// Command words are ASCII, so an ASCII upper-casing finds every spelling of them; the copy has
// the same length, so positions in it are positions in the command part.
std::u16string UpperCased(std::u16string_view text);

}  // namespace engine
