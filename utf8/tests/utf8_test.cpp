#include "utf8/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// UTF-8 of every length, a pair of surrogates as one character, and a surrogate without its
// partner, which UTF-8 cannot hold, as U+FFFD.
TEST(Utf8Of, EveryLengthAndLoneSurrogates) {
  const struct {
    std::u16string text;
    std::string utf8;
  } cases[] = {
      {u"", ""},
      {std::u16string(1, u'\0') + u"A", std::string(1, '\0') + "A"},
      {u"\u00E9\u3042\uFF71", "\xC3\xA9\xE3\x81\x82\xEF\xBD\xB1"},
      {u"\U0001F600", "\xF0\x9F\x98\x80"},
      {u"\xD83Dx", "\xEF\xBF\xBDx"},
      {u"x\xDE00", "x\xEF\xBF\xBD"},
      {u"\xDE00\xD83D", "\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) EXPECT_EQ(utf8::Utf8Of(c.text), c.utf8);
}

// Utf16Of reads every well-formed sequence, and each byte of a malformed one as U+FFFD of its own,
// so the bytes behind a bad one are read as they stand; well-formed bytes come back from Utf8Of.
TEST(Utf16Of, MalformedBytesOneByOneAndWellFormedBack) {
  const struct {
    const char* what;
    std::string bytes;
    std::u16string text;
    bool wellFormed;
  } cases[] = {
      {"empty", "", u"", true},
      {"every length", "A\xC3\xA9\xE3\x81\x82\xF0\x9F\x98\x80", u"A\u00E9\u3042\U0001F600", true},
      {"the edges of each length", "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xF4\x8F\xBF\xBF",
       u"\u007F\u0080\u07FF\u0800\U0010FFFF", true},
      {"a U+FFFD that the bytes hold", "\xEF\xBF\xBD", u"\uFFFD", true},
      {"overlong two bytes", "\xC0\xAF", u"\uFFFD\uFFFD", false},
      {"overlong three bytes", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD", false},
      {"a surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD", false},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD", false},
      {"no lead byte above F4", "\xF5\x80", u"\uFFFD\uFFFD", false},
      {"a stray continuation byte", "a\x80z", u"a\uFFFDz", false},
      {"cut short at the end", "\xE3\x81", u"\uFFFD\uFFFD", false},
      {"cut short before ASCII",
       "\xE3"
       "A\xE3\x81\x82",
       u"\uFFFDAあ", false},
      {"code page 932 bytes", "\x82\xA0", u"\uFFFD\uFFFD", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf8::Utf16Of(c.bytes), c.text) << c.what;
    EXPECT_EQ(utf8::IsWellFormedUtf8(c.bytes), c.wellFormed) << c.what;
    // Handed over in two pieces split anywhere, and a byte at a time: the same answer.
    for (std::size_t cut = 0; cut <= c.bytes.size(); ++cut) {
      utf8::Utf8Pieces pieces;
      pieces.Add(std::string_view(c.bytes).substr(0, cut));
      pieces.Add(std::string_view(c.bytes).substr(cut));
      EXPECT_EQ(pieces.WellFormed(), c.wellFormed) << c.what << ", cut at " << cut;
    }
    utf8::Utf8Pieces bytewise;
    for (const char byte : c.bytes) bytewise.Add(std::string_view(&byte, 1));
    EXPECT_EQ(bytewise.WellFormed(), c.wellFormed) << c.what << ", a byte at a time";
    if (c.wellFormed) {
      EXPECT_EQ(utf8::Utf8Of(c.text), c.bytes) << c.what;
    }
  }
}

}  // namespace
