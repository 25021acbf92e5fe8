#pragma once
// A book made into a linear story: a web novel saved as text or an Aozora Bunko text, its
// paragraphs cut into lines that fit the strip, its notation read, and nothing in it left to act
// as a marker when the engine steps it.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "storyfiles/story_script.h"

namespace book {

// How a ruby's reading is shown: dropped (the base alone), or in full-width brackets behind it.
enum class Ruby { kDrop, kParen };

struct BookOptions {
  int columns = 60;  // display columns per line; a full-width character takes two
  Ruby ruby = Ruby::kDrop;
  std::string chapters;  // a user's chapter-heading regex (ECMAScript or ICU regex); empty: the
                         // built-in patterns
  // How much of the book each helper thread makes at a time; the story is the same whatever it is.
  std::size_t pieceBytes = std::size_t{1} << 20;
};

struct BookStory {
  bool ok = false;
  std::string text;     // the story text, UTF-8, each line ending in LF
  std::string failure;  // why not, when !ok (e.g. a bad --chapters regex)
};

// The story of a book's bytes (UTF-8 or code page 932, told apart as a story text's are; a
// byte order mark dropped; CR LF, CR and LF each end a line).
//
// Each paragraph is cut into lines of at most options.columns display columns (at least 2):
// after the last sentence end that fits, else at the last of ICU's line break opportunities
// (Japanese strict rules) that fits, else at the width. Ordinary spaces at either end of a line
// are dropped, as the title never shows them; a run of empty lines becomes one.
//
// No line acts when the engine steps it: of each pair of "?", ":" or ">" in a row the second
// becomes its full-width form (?？, :：, >＞), and a line that would begin with a label ("[" with
// a "]" behind it) begins with a full-width "［" instead. Characters that code page 932 lacks
// become 〓, which the .tvn holds. A chapter heading (a heading note, or a line the chapter
// patterns find) begins with a label of its own text, "[第一章　旅立ち]第一章　旅立ち", which the
// title does not show: the map and a reader's next-chapter key find it. The story's first line
// never has one, as no target is sought there.
BookStory MakeBookStory(std::string_view bytes, const BookOptions& options);

// The same story as UTF-16, each line ending in LF, as the .tvn is encoded from.
struct BookStoryText {
  bool ok = false;
  std::u16string text;
  std::string failure;
};
BookStoryText MakeBookStoryText(std::string_view bytes, const BookOptions& options);

// MakeBookStory a piece at a time, for a book of any size in a few pieces of memory: the story's
// lines, a piece of whole lines at a time (UTF-16, each line ending in LF), are made into bytes
// by `form` on helper threads, and `take` gets those bytes in order; false from `take` stops.
// Returns the failure as MakeBookStory gives it, empty when the story is made or `take` stopped
// (the taker knows why).
using FormLines = std::function<void(std::u16string_view lines, std::string& bytes)>;
using TakeBytes = std::function<bool(std::string_view bytes)>;
std::string MakeBookStoryPieces(std::string_view bytes, const BookOptions& options,
                                const FormLines& form, const TakeBytes& take);

// The script that the player steps through of a book's bytes: what storyfiles::StoryScriptOf
// gives of MakeBookStory's text, into `story` (an empty script and the line's number when a line
// is too long), made piece by piece on the helper threads with no text of the whole story in
// between. Returns the failure as MakeBookStory gives it, empty when the script is made.
std::string MakeBookScript(std::string_view bytes, const BookOptions& options,
                           storyfiles::StoryScript& story);

// MakeBookScript of the book at `path`, read as storyfiles::ReadWholeFile reads a file (what
// stops the reading is returned as it tells it, `story` then empty), a code page 932 book made
// as it is read. `failure` is MakeBookScript's.
int ReadBookScript(const std::string& path, const BookOptions& options,
                   storyfiles::StoryScript& story, std::string& failure);

// Why no book can be made here (ICU, which cuts the lines, could not be loaded); empty when one
// can.
std::string SystemFailure();

// Why MakeBookStory would fail with `options` whatever the book (a --chapters regex that does
// not compile, in ICU's words with its offset); empty when it would not.
std::string OptionsFailure(const BookOptions& options);

}  // namespace book
