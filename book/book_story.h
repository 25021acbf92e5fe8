#pragma once
// A book made into a linear story: a web novel saved as text or an Aozora Bunko text, its
// paragraphs cut into lines that fit the strip, its notation read, and nothing in it left to act
// as a marker when the engine steps it.

#include <string>
#include <string_view>

namespace book {

// How a ruby's reading is shown: dropped (the base alone), or in full-width brackets behind it.
enum class Ruby { kDrop, kParen };

struct BookOptions {
  int columns = 60;  // display columns per line; a full-width character takes two
  Ruby ruby = Ruby::kDrop;
  std::string chapters;  // a user's chapter-heading regex (ECMAScript or ICU regex); empty: the
                         // built-in patterns
};

struct BookStory {
  bool ok = false;
  std::string text;     // the story text, UTF-8, each line ending in LF
  std::string failure;  // why not, when !ok (e.g. a bad --chapters regex)
};

// The story of a book's bytes (UTF-8 or code page 932, as a story text is read; any line ends).
BookStory MakeBookStory(std::string_view bytes, const BookOptions& options);

}  // namespace book
