#pragma once
// Aozora Bunko's notation in a book's lines: ruby (｜base《reading》, and base《reading》 where the
// base is the kanji in front of 《), notes ［＃…］ that are not shown, headings, page breaks and
// gaiji notes. Accent notation 〔…〕 is text and stays; so does anything that reads as no
// notation (a 《 with no 》 behind it, a ｜ with no ruby after it, a ［＃ with no ］).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "book/book_story.h"
#include "book/gaiji.h"

namespace book {

// One line of a book with its notation read.
struct NotatedLine {
  std::u16string text;              // what the reader sees: notes dropped, ruby read
  std::vector<std::size_t> breaks;  // where in `text` a page break (改ページ, 改丁...) stands
  bool hadNote = false;             // it held a note: a line of notes alone stands for nothing
  bool heading = false;             // a heading note makes it a chapter
};

// Where a heading block stands at a line's start: inside one, and whether its heading is found.
struct HeadingBlock {
  bool inside = false;
  bool headingTaken = false;
  bool operator==(const HeadingBlock&) const = default;
};

class NotationReader {
 public:
  explicit NotationReader(Ruby ruby, HeadingBlock block = {})
      : m_ruby(ruby), m_inHeadingBlock(block.inside), m_blockHeadingTaken(block.headingTaken) {}

  // Where the next line begins with respect to heading blocks.
  HeadingBlock Block() const { return {m_inHeadingBlock, m_blockHeadingTaken}; }

  // Reads one line, without its line end, into `out` (its buffers reused). A heading block
  // (［＃ここから大見出し］ to ［＃ここで大見出し終わり］) runs over lines: its first line with
  // text is the heading.
  void Read(std::u16string_view line, NotatedLine& out);

 private:
  // Reads the note whose text is `note` into `out`.
  void ReadNote(std::u16string_view note, NotatedLine& out);

  Ruby m_ruby;
  GaijiReader m_gaiji;
  bool m_inHeadingBlock;
  bool m_blockHeadingTaken;
  bool m_headingNote = false;
};

// The end of the note that begins at `at` (where "［＃" stands): the index of its closing "］",
// brackets inside it paired; npos when it is not closed in the line.
std::size_t NoteEnd(std::u16string_view line, std::size_t at);

}  // namespace book
