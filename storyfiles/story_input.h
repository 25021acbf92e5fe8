#pragma once
// A story file as tessivel's check and play read it: a .tvn through the player's decoder,
// anything else as a story text through the converter's own reading, so that they see what the
// two programs see.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "scriptfile/script_stream.h"
#include "storyfiles/story_files.h"
#include "storyfiles/story_script.h"

namespace storyfiles {

// Reads the .tvn at `path` and decodes it into `script`, as scriptfile::DecodeScript does with
// the whole file's bytes: the script text that the player steps through. An ordinary file is
// decoded a piece at a time as it is read, so its bytes are never all held at once; anything else
// is refused at once. Returns 0, or what stopped the reading (`script` is then empty): an errno
// value, or kNotOrdinaryFile for a FIFO or a device. `identity`, when given, is told which file
// was read.
// `pieceBytes` is how much of the file each helper thread decodes at a time.
int ReadScriptOfEncoded(const std::string& path, std::u16string& script,
                        FileIdentity* identity = nullptr,
                        std::size_t pieceBytes = scriptfile::kStreamPiece);

// Reads the .tvn at `path` as ReadScriptOfEncoded does, but hands the decoded text to `take` a
// piece at a time in `form`, in order, so that neither the file nor its text is ever held
// whole. Returns 0 (also when `take` stopped it: the taker knows why), or what stopped the
// reading as ReadScriptOfEncoded does.
// `ready`, when given, is called once the file is open and before anything is taken (where the
// caller opens its output); false stops there, and 0 is returned.
int DecodeEncodedFile(const std::string& path, scriptfile::TextForm form,
                      const scriptfile::TakeBytes& take, const std::function<bool()>& ready = {});

// A story text read for checking: the author's characters, and the script text that the player
// would step through once the converter had encoded it, line for line and character for
// character (a character with no code page 932 code is "?" there, as in the .tvn). The author's
// lines are those of NextStoryLine, one for each line of the script.
struct StoryText {
  std::u16string characters;  // the decoded file; empty for a .tvn
  std::u16string script;      // each line as the player gets it, with CR LF
};
StoryText ReadStoryText(std::string_view fileBytes);

// The 1-based number of the first line that tessconv refuses to encode, one longer than
// scriptfile::kLongestLine UTF-16 units; 0 when every line fits.
std::size_t FirstLineTooLong(const StoryText& story);

// How much of a story text is read at a time.
inline constexpr std::size_t kStoryTextPiece = std::size_t{1} << 18;

// Reads the story text at `path` straight into the script the player steps through, as
// StoryScriptOf reads the file's bytes, a piece at a time: neither the bytes nor the decoded text
// are ever held whole. Most texts are read once; a text whose form its first piece does not
// settle (UTF-8 that holds no CR, say) is read through once more for it. Returns 0 (a line too
// long is then told by `story.longLine`), or what stopped the reading as ReadWholeFile tells it,
// `story` then empty. For checking (`purpose`), the whole script whatever its lines, and its
// changes, as StoryScriptOf makes them. `identity`, when given, is told which file was read.
int ReadStoryScript(const std::string& path, StoryScript& story,
                    ScriptFor purpose = ScriptFor::kReading, FileIdentity* identity = nullptr,
                    std::size_t pieceBytes = kStoryTextPiece);

// Reads the story at `path` as check and play read it: a .tvn (by its name) as
// ReadScriptOfEncoded reads it, filling `script` alone; anything else whole, as ReadStoryText
// reads its bytes. Returns 0, or what stopped the reading as ReadScriptOfEncoded does (`story`
// is then empty).
int ReadStoryFile(const std::string& path, StoryText& story);

}  // namespace storyfiles
