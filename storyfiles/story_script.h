#pragma once
// A story text's bytes straight to the script that the player steps through, a piece at a time:
// each character through its code page 932 code and back (a character with no code is "?"), each
// line followed by CR LF, by the rules of story_text.h, and each line's length checked on the
// way. The decoded text is never held beside the script, nor the file's bytes whole.
//
// The bytes' form (their encoding, a byte-order mark, how their lines end) rules the whole text,
// so it is found first (StoryTextFormPieces, which most texts settle in their first line), and
// the bytes are then handed to StoryScriptPieces from their start.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "storyfiles/story_text.h"
#include "utf8/utf8.h"

namespace storyfiles {

// How the rules of story_text.h read a story text: its encoding, whether it begins with the
// byte-order mark (which is dropped) and how its lines end.
struct StoryTextForm {
  StoryEncoding encoding = StoryEncoding::kUtf8;
  bool marked = false;
  LineEnds ends = LineEnds::kLf;
};

// The form of bytes handed over a piece at a time, in order. Settled() is true once no further
// bytes can change it: a CR seen, and the encoding known (a byte-order mark, or a sequence that
// UTF-8 cannot hold). Form() is that of the bytes so far, as if they were all.
class StoryTextFormPieces {
 public:
  void Add(std::string_view bytes);
  bool Settled() const;
  StoryTextForm Form() const;

 private:
  ReadsAsUtf8Pieces m_utf8;
  bool m_carriageReturn = false;
};

StoryTextForm StoryTextFormOf(std::string_view bytes);

// A character that the script holds otherwise than the author wrote it: its 0-based place in the
// script, and the author's character (U+FFFD for a malformed UTF-8 sequence; a character beyond
// U+FFFF takes one place, the script's one "?").
struct ScriptChange {
  std::uint32_t at = 0;
  char32_t written = 0;
};

// The author's line that the script's `line` was made of, `line` beginning at the 0-based place
// `start` of the script: the line with the changes that lie in it put back, into `written`.
// `changes` to `end` are the changes from the first one at or behind `start`, in order; returns
// how many of them the line took.
std::size_t WrittenLine(std::u16string_view line, std::size_t start, const ScriptChange* changes,
                        const ScriptChange* end, std::u16string& written);

// The script of the bytes of a story text of the form `form`, handed over a piece at a time from
// the text's start, each piece cut anywhere (inside a character, between a CR and its LF),
// appended to `script`. Add returns false once a line holds more than scriptfile::kLongestLine
// UTF-16 units of the author's text, and takes nothing more; End takes what is left of the last
// line. What `script` holds then is what decoding the .tvn that tessconv writes gives, when no
// line is too long.
// With `changes` (for a checker, which reads every line of a story as the player would): every
// character the script does not hold as written is told there in order, and a line too long
// stops nothing; LongLine() names the first, and the whole script is made.
class StoryScriptPieces {
 public:
  StoryScriptPieces(const StoryTextForm& form, std::u16string& script,
                    std::vector<ScriptChange>* changes = nullptr);
  bool Add(std::string_view bytes);
  bool End();
  // The 1-based number of the first line too long, or 0.
  std::size_t LongLine() const { return m_longLine; }

 private:
  // Decodes `bytes`, whole characters only, into m_units; returns how many bytes it took.
  std::size_t DecodeUtf8(std::string_view bytes, bool last);
  std::size_t DecodeCodePage932(std::string_view bytes, bool last);
  bool Take(std::string_view bytes, bool last);
  // A line too long has stopped the decoding.
  bool Stopped() const { return m_longLine != 0 && m_changes == nullptr; }

  StoryTextForm m_form;
  std::u16string& m_script;
  std::vector<ScriptChange>* m_changes;
  std::size_t m_markLeft = 0;   // bytes of the byte-order mark still to drop
  std::string m_carried;        // the start of a character that the last piece cut
  std::size_t m_lineUnits = 0;  // the author's UTF-16 units of the line so far
  std::size_t m_line = 1;       // the line being read, 1-based
  bool m_lineBegun = false;     // the line being read holds something
  bool m_afterCarriageReturn = false;
  std::size_t m_longLine = 0;
};

// The script of story lines already in UTF-16 (a book's story made in memory), each line ending
// in LF and no CR among them, appended to `script`: what StoryScriptPieces appends of the same
// lines in UTF-8, each character through its code page 932 code and back (a surrogate pair one
// "?", a lone surrogate as U+FFFD) and each LF made CR LF, with no bytes in between. What follows
// the last LF is a line of its own, as End takes it. Returns the 1-based number, among these
// lines, of the first line too long, or 0; the script holds every line either way.
std::size_t AppendScriptOfLines(std::u16string_view lines, std::u16string& script);

// The script of a whole story text's bytes, or, when a line is too long, an empty script and
// that line's number. For checking, the whole script whatever its lines, the first line too long,
// and the characters it does not hold as written.
enum class ScriptFor { kReading, kChecking };
struct StoryScript {
  std::u16string script;
  std::size_t longLine = 0;
  std::vector<ScriptChange> changes;  // for checking
};
StoryScript StoryScriptOf(std::string_view bytes, ScriptFor purpose = ScriptFor::kReading);

}  // namespace storyfiles
