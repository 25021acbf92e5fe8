#include "scriptfile/scriptcodec.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/code_page_bytes.h"

namespace {

using scriptfile::DecodeScript;
using scriptfile::EncodeText;

std::string Encoded(std::u16string_view text) {
  std::string out;
  EXPECT_TRUE(EncodeText(text, out));
  return out;
}

TEST(EncodeText, TokensOfTheCodePage) {
  struct Case {
    std::u16string text;
    std::string tokens;
  } cases[] = {
      {u"", ""},
      {u"Aあ\r\n", "65 -32096 13 10 "},
      {u"ｱ", "177 "},
      {u"\u3000漢", "-32448 -30017 "},
      {std::u16string(1, u'\0'), "0 "},
      {u"\u00A5", "92 "},  // best fit: the yen sign is the backslash byte
      {u"\u301C\u2212",
       "-32416 -32388 "},           // Linux's wave dash and minus as the code page's look-alikes
      {u"\U0001F600x", "63 120 "},  // a character beyond U+FFFF is one "?"
      {u"\xD800x", "63 120 "},      // so is a lone surrogate
      {u"\u0100", "63 "},           // a character with no code
  };
  for (const Case& c : cases) EXPECT_EQ(Encoded(c.text), c.tokens);
}

TEST(EncodeText, AppendsToWhatIsThere) {
  std::string out = "65 ";
  ASSERT_TRUE(EncodeText(u"B", out));
  EXPECT_EQ(out, "65 66 ");
}

// The limit is the format's longest line: one character more is refused whole.
TEST(EncodeText, RefusesTextsLongerThanTheLineLimit) {
  std::string out = "kept ";
  EXPECT_TRUE(EncodeText(std::u16string(32767, u'a'), out));
  EXPECT_EQ(out.size(), 5u + 32767u * 3u);
  out = "kept ";
  EXPECT_FALSE(EncodeText(std::u16string(32768, u'a'), out));
  EXPECT_EQ(out, "kept ");
}

TEST(DecodeScript, Tokens) {
  struct Case {
    const char* what;
    std::string encoded;
    std::u16string text;
  } cases[] = {
      {"empty", "", u""},
      {"worked example", "65 -32096 13 10 ", u"Aあ\r\n"},
      {"with the reader's CR LF", "65 -32096 13 10 \r\n", u"Aあ\r\n"},
      {"leading spaces", "  65 ", u"A"},
      {"empty token", "65  66 ", u"AB"},
      {"out of range, decoding goes on", "65  70000 -40000 66 ", u"AB"},
      {"range ends", "-32768 65535 65536 -32769 ", u"\u30FB\u30FB"},
      {"code 0 stays", "0 ", std::u16string(1, u'\0')},
      {"no trailing space", "65 66", u"AB"},
      {"unsigned double-byte code", "33440 ", u"あ"},
      {"lone lead byte", "130 ", u"\u30FB"},
      {"words and signs add nothing", "65 x +66 6.5 0x41 1,000 - 67 ", u"AC"},
      {"tokens over several lines", "65 66\r\n67 \r\n", u"ABC"},
      {"huge number", "99999999999999999999 65 ", u"A"},
      {"leading zeros", "065 -0 ", std::u16string(u"A") + u'\0'},
      {"only spaces", "    ", u""},
      {"not a story at all", "Hello, world.\r\n", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeScript(c.encoded), c.text) << c.what;
}

// The decoder reads long inputs a block of bytes at a time; a token must decode the same wherever
// it falls: across a block's edge, in the last bytes of the input, or as its very last token.
TEST(DecodeScript, TokensDecodeTheSameAtEveryOffset) {
  const std::string tokens = "65 x -32096 070000 065 - 66\r\n67  -0 99999999999 -32768 +1 " +
                             std::string(1, '\0') + " 6" + std::string(1, '\0') + "5 6" +
                             std::string(1, '\0') + " ";
  const std::u16string text = std::u16string(u"Aあ\u0041BC") + u'\0' + u"\u30FB";
  for (std::size_t shift = 0; shift < 80; ++shift) {
    const std::string spaces(shift, ' ');
    EXPECT_EQ(DecodeScript(spaces + tokens + tokens + tokens), text + text + text) << shift;
    EXPECT_EQ(DecodeScript(spaces + tokens + "-32096"), text + u"あ") << shift;
    EXPECT_EQ(DecodeScript(spaces + tokens + "-32096x"), text) << shift;
  }
}

// A file may hold one token a line, so line ends alone separate its tokens; the decoder must make
// room for every token, not one per space (it wrote past its buffer and read back NULs).
TEST(DecodeScript, EveryTokenOnALineOfItsOwn) {
  for (const std::string lineEnd : {"\n", "\r\n", "\r"}) {
    for (std::size_t tokens : {2u, 9u, 100u}) {
      std::string encoded;
      for (std::size_t i = 0; i < tokens; ++i) encoded += "65" + lineEnd;
      EXPECT_EQ(DecodeScript(encoded), std::u16string(tokens, u'A')) << tokens << " tokens";
    }
  }
}

// A decoded text's code page 932 bytes: one byte for ASCII and half-width katakana, lead and
// trail byte for the rest, the code page's best fit or "?" for what it lacks, each unit of a pair
// on its own: byte for byte what the plain character-by-character writing gives.
TEST(CodePage932Bytes, EachUnitByItsCode) {
  const struct {
    std::u16string text;
    std::string bytes;
  } cases[] = {
      {u"", ""},           {u"A\r\n", "A\r\n"},
      {u"\uFF71", "\xB1"}, {u"\u3042\u9AD9", "\x82\xA0\xFB\xFC"},
      {u"\u00E9", "e"},    {u"\U0001F600", "??"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(scriptfile::CodePage932Bytes(c.text), c.bytes);
    EXPECT_EQ(scriptfile::CodePage932Bytes(c.text), testsupport::CodePage932BytesOf(c.text));
  }
}

}  // namespace
