#pragma once
// Where a line of text may end, by ICU's line break iterator with the Japanese strict rules
// (locale ja@lb=strict): no line begins with a closing bracket, 。、, small kana or ー, and none
// ends with an opening bracket. Widths are display columns as the strip counts them: a full-width
// character takes two (terminaltext::DisplayWidth).

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace linebreak {

// Whether ICU can be loaded (linebreak/icu.h): without it no opportunity is found, and every
// cut is at the width. Empty when it can, else why not.
std::string LineBreakFailure();

// The display columns of `text`, surrogate pairs read as one character.
int Columns(std::u16string_view text);

// The offsets in `text` (0 < offset <= size) after which a line may end, in order.
std::vector<std::size_t> BreakOpportunities(std::u16string_view text);

// Cuts one text at a time into lines. The text must outlive the breaker's use of it.
class LineBreaker {
 public:
  LineBreaker();
  ~LineBreaker();
  LineBreaker(const LineBreaker&) = delete;
  LineBreaker& operator=(const LineBreaker&) = delete;

  void SetText(std::u16string_view text);

  // The end of the line that begins at `start` (< size) and takes at most `columns` columns:
  // the text's end when the rest fits; else the last sentence end that fits (。！？ and the
  // closing brackets behind them), else the last comma (、，,) that fits and fills at least half
  // the line, else the last break opportunity that fits, else as many characters as fit (at
  // least one, so that a line always moves on). The ordinary spaces behind a line take no
  // column; the caller drops them.
  std::size_t NextCut(std::size_t start, int columns);

 private:
  struct Iterator;
  std::unique_ptr<Iterator> m_iterator;
  std::u16string_view m_text;
};

// The offsets at which each line after the first begins when `text` is cut by NextCut.
std::vector<std::size_t> WrapToColumns(std::u16string_view text, int columns);

}  // namespace linebreak
