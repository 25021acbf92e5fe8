#pragma once
// Aozora Bunko's gaiji notes, ※［＃「…」、第3水準1-84-77］ or ※［＃「…」、U+5F45、…］: the
// character a note names by its JIS X 0213 plane, row and cell (read through the system's iconv as
// EUC-JISX0213, no table of our own) or by its code point.

#include <string_view>

namespace book {

// The geta mark, which stands in for a character that cannot be shown.
inline constexpr char16_t kGeta = u'\u3013';

class GaijiReader {
 public:
  GaijiReader();
  ~GaijiReader();
  GaijiReader(const GaijiReader&) = delete;
  GaijiReader& operator=(const GaijiReader&) = delete;

  // The character of a gaiji note's text (between ［＃ and ］), or 0 when the note names none by
  // plane-row-cell or U+XXXX, or names one that is not a single character.
  char32_t CharacterOf(std::u16string_view note);

 private:
  void* m_iconv = nullptr;  // the iconv_t from EUC-JISX0213 to UTF-8, null when there is none
};

}  // namespace book
