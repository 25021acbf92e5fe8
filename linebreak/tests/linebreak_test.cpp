#include "linebreak/linebreak.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace linebreak {
namespace {

using View = std::u16string_view;

TEST(Columns, CountsFullWidthAsTwo) {
  EXPECT_EQ(Columns(u""), 0);
  EXPECT_EQ(Columns(u"abc"), 3);
  EXPECT_EQ(Columns(u"aあ。ｱ"), 6);      // half-width katakana takes one
  EXPECT_EQ(Columns(u"\U00020B9F"), 2);  // a pair of surrogates is one wide character
  EXPECT_EQ(Columns(u"e\u0301"), 1);     // a combining mark takes none
}

// The strict Japanese rules: no opportunity in front of what may not begin a line, none behind
// what may not end one.
TEST(BreakOpportunities, KeepsJapaneseStrictRules) {
  const View text =
      u"「はい。」と、彼女は言った。ちょっとコーヒーを（熱いのを）飲もう！ァィゥェォッャュョヮヵヶ"
      u"ー";
  const std::vector<std::size_t> found = BreakOpportunities(text);
  ASSERT_FALSE(found.empty());
  EXPECT_EQ(found.back(), text.size());
  constexpr View kNoStart = u"」）。、！ァィゥェォッャュョヮヵヶーぁぃぅぇぉっゃゅょ";
  constexpr View kNoEnd = u"「（";
  for (const std::size_t at : found) {
    if (at < text.size()) {
      EXPECT_EQ(kNoStart.find(text[at]), View::npos) << at;
    }
    EXPECT_EQ(kNoEnd.find(text[at - 1]), View::npos) << at;
  }
  // Between two ideographs or kana a line may end.
  EXPECT_EQ(BreakOpportunities(u"日本"), (std::vector<std::size_t>{1, 2}));
}

struct Wrap {
  const char* what;
  std::u16string text;
  int columns;
  std::vector<std::size_t> starts;
};

TEST(WrapToColumns, CutsWhereTheRulesAllow) {
  const Wrap wraps[] = {
      {"what fits is one line", u"あいう", 6, {}},
      {"a sentence end first", u"あい。うえおか", 8, {3}},
      {"an opportunity in a longer sentence", u"あいうえおか", 8, {4}},
      {"not in front of 。", u"あいうえ。か", 8, {3}},
      {"the spaces behind a line take no column", u"ab cd ef", 5, {6}},
      {"no opportunity: at the width", u"abcdefgh", 3, {3, 6}},
      {"a character wider than the line still moves on", u"あい", 1, {1}},
  };
  for (const Wrap& wrap : wraps)
    EXPECT_EQ(WrapToColumns(wrap.text, wrap.columns), wrap.starts) << wrap.what;
}

}  // namespace
}  // namespace linebreak
