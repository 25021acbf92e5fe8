#pragma once
// A story text's bytes made straight into the script text that the player steps through, a piece
// at a time, with no copy of the bytes or of the author's characters held whole: each character
// through one table to what encoding and decoding make of it, each line followed by CR LF. What
// ReadStoryText's script is, and what the converter's .tvn decodes to.
//
// The encoding and the line ends of a text depend on all of its bytes (story_text.h), so a file
// is read twice: first for its form, then for its lines.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "storyfiles/story_files.h"
#include "storyfiles/story_text.h"
#include "utf8/utf8.h"

namespace storyfiles {

// What must be known of a story text before its first line is read.
struct StoryTextForm {
  StoryEncoding encoding = StoryEncoding::kCodePage932;
  bool marked = false;  // UTF-8 with its byte-order mark, which is no character
  LineEnds ends = LineEnds::kLf;
};

// The form of bytes handed over a piece at a time, in order: DecodeStoryText's rule.
class StoryTextFormPieces {
 public:
  void Add(std::string_view bytes);
  StoryTextForm Result() const;
  // Whether no bytes to come can change the result: code page 932 with a CR already met.
  bool Decided() const;

 private:
  ReadsAsUtf8Pieces m_utf8;
  std::size_t m_bytes = 0;
  bool m_cr = false;
};

// A character that the script holds otherwise than the author wrote it: its 0-based place in the
// script, and the author's character (U+FFFD for a malformed UTF-8 sequence; a character beyond
// U+FFFF is one place, the one "?" of the script).
struct ScriptChange {
  std::uint32_t at = 0;
  char32_t written = 0;
};

// The author's line that the script's `line` was made of, beginning at the 0-based place `start`
// of the script: the line with the changes that lie in it (`changes`, in order, from the first
// one at or behind `start`) put back, into `written`. Returns the changes taken.
std::size_t WrittenLine(std::u16string_view line, std::size_t start, const ScriptChange* changes,
                        const ScriptChange* end, std::u16string& written);

// Decodes the bytes of a story text of a known form into `script`, appending. The pieces are
// handed over in order, each cut just behind a line end (CR or LF, but never between the CR and
// the LF of a CR LF), the last one where the bytes end; a marked text's first piece holds its
// mark. `changes`, when given, is told every character the script does not hold as written, in
// order.
class StoryScriptDecoder {
 public:
  StoryScriptDecoder(const StoryTextForm& form, std::u16string& script,
                     std::vector<ScriptChange>* changes = nullptr);
  void Add(std::string_view bytes);
  // The bytes have ended: a last line without its line end gets one.
  void Finish();

  // The 1-based number of the first line that the converter refuses, one longer than
  // scriptfile::kLongestLine UTF-16 units as the author wrote it; 0 while none is.
  std::size_t FirstLineTooLong() const { return m_longLine; }

 private:
  template <class Decode>
  void DecodeLines(std::string_view bytes, Decode decode);
  void EndLine(char16_t*& out);

  StoryTextForm m_form;
  std::u16string& m_script;
  std::vector<ScriptChange>* m_changes;
  // The script is written through this buffer, which stays in the cache, and appended from it:
  // a string written in place would have to be filled first.
  std::vector<char16_t> m_buffer;
  bool m_first = true;          // the mark, if any, is still ahead
  bool m_inLine = false;        // a line has begun and not ended
  std::size_t m_line = 1;       // the line being read
  std::size_t m_lineStart = 0;  // where it begins in the script
  std::size_t m_pairs = 0;      // its characters beyond U+FFFF, each two units as written
  std::size_t m_longLine = 0;
};

// The pieces in which a story text is read: a megabyte, or up to the line end behind it.
inline constexpr std::size_t kStoryPiece = std::size_t{1} << 20;

// A story text file read into its script, as ReadStoryText makes it of the file's bytes.
struct StoryScript {
  std::u16string script;
  std::vector<ScriptChange> changes;  // the characters the script does not hold as written
  std::size_t longLine = 0;           // StoryScriptDecoder::FirstLineTooLong
  StoryTextForm form;
};

// Reads the story text at `path` into `story`, twice a piece at a time, never holding its bytes
// whole. Returns 0, or what stopped the reading as ReadWholeFile does (kChangedWhileRead for a
// file written meanwhile); `story` is then empty.
int ReadStoryScript(const std::string& path, StoryScript& story, FileIdentity* identity = nullptr,
                    std::size_t pieceBytes = kStoryPiece);

}  // namespace storyfiles
