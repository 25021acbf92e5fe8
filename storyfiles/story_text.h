#pragma once
// A story text file's bytes as lines of characters, and the .tvn text that they encode to.
//
// Encoding of the bytes: a file that begins with the UTF-8 byte order mark, or that is valid
// UTF-8 and holds at least one non-ASCII character, is UTF-8 (the mark is dropped, and in a
// marked file a malformed sequence reads as U+FFFD, which has no code and is written as "?").
// Every other file is code page 932: a lead byte (81-9F, E0-FC) and the trail byte behind it
// (40-7E, 80-FC) are one double-byte code, every other byte is a code of its own; each code
// becomes its character as the .tvn decoder gives it, so a lead byte without a trail byte reads
// as U+30FB and the byte behind it, a line end for instance, is read on its own.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "utf8/utf8.h"

namespace storyfiles {

// The characters of a story file's bytes, by the rule above.
std::u16string DecodeStoryText(std::string_view bytes);

// The two ways the rule above reads bytes, each as DecodeStoryText reads a whole file of its kind
// (UTF-8 without its mark: a malformed sequence reads as U+FFFD). A part of a file cut just
// after a CR or LF reads as that part of the whole file does.
enum class StoryEncoding { kUtf8, kCodePage932 };
std::u16string DecodeStoryBytes(std::string_view bytes, StoryEncoding encoding);
// The same into `text`, whose room is kept for the next piece: a piece at a time on a helper,
// code page 932 in one pass with one lookup a character.
void DecodeStoryBytes(std::string_view bytes, StoryEncoding encoding, std::u16string& text);

// True when the rule above reads `bytes` as UTF-8 rather than as code page 932.
bool ReadsAsUtf8(std::string_view bytes);

// ReadsAsUtf8 of bytes handed over a piece at a time, in order: the same answer as of them all.
class ReadsAsUtf8Pieces {
 public:
  void Add(std::string_view bytes);
  bool Result() const;
  // The two halves of the rule: the bytes begin with the byte-order mark; they are well-formed.
  bool Marked() const;
  bool WellFormed() const { return m_utf8.WellFormed(); }
  // True once the bytes can no longer be well-formed, whatever follows them.
  bool Broken() const { return m_utf8.Broken(); }

 private:
  std::string m_head;  // the first bytes, as far as a byte-order mark goes
  bool m_nonAscii = false;
  utf8::Utf8Pieces m_utf8;
};

// How a story's lines end, the one line-end rule of every reader of a story text. A text that
// holds any CR was written where CR LF ends a line (as on Windows): a line ends at CR LF or at a
// lone CR, and a lone LF stays in its line, as stored stories may rely on. A text that holds no
// CR at all was written where LF ends a line (as on Linux): a line ends at each LF. Both give the
// same lines, so a story and its CR LF twin give the same .tvn.
enum class LineEnds { kCrLfOrCr, kLf };

// The rule for a whole text, decoded or as bytes: CR is 0x0D in both encodings and never part of
// another character.
LineEnds LineEndsOf(std::u16string_view text) noexcept;
LineEnds LineEndsOf(std::string_view bytes) noexcept;

// The line that begins at `start` in `text`, without its line end, and `start` moved past that
// line end, by `ends` (which LineEndsOf of the whole text gives).
std::u16string_view NextStoryLine(std::u16string_view text, std::size_t& start, LineEnds ends);
// The same of a story's bytes, in either encoding: CR and LF stand for themselves in both.
std::string_view NextStoryLine(std::string_view bytes, std::size_t& start, LineEnds ends);

// Appends to `out` the .tvn text of one line of code page 932 bytes and of its CR LF: what
// EncodeText gives of the line that DecodeStoryBytes reads from them, and of CR LF, straight from
// the bytes through one table of tokens.
void EncodeCodePage932Line(std::string_view line, std::string& out);

// The lines of a decoded story, by the rule above; the line end is not part of a line. A line
// end at the very end starts no further line,
// and an empty text has no lines. The views point into `text`.
std::vector<std::u16string_view> SplitStoryLines(std::u16string_view text);

// What a story file encodes to: each line followed by CR LF, encoded, in line order.
struct EncodedStory {
  bool ok = false;
  std::string script;        // the whole .tvn text when ok
  std::size_t longLine = 0;  // when not ok: the 1-based number of the first line too long
};

// Encodes a decoded story. Fails, naming the line, when a line with its CR LF holds more
// characters than one EncodeText call takes (32767).
EncodedStory EncodeStoryText(std::u16string_view text);

// Encodes a story file's bytes: EncodeStoryText of DecodeStoryText.
EncodedStory EncodeStory(std::string_view bytes);

}  // namespace storyfiles
