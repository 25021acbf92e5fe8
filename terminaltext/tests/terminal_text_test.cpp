#include "terminaltext/terminal_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using terminaltext::TerminalSafe;
using terminaltext::TerminalSafeBytes;
using terminaltext::TerminalSafeFitted;

// Every character that a terminal acts on is shown, never passed on.
TEST(TerminalSafe, ControlCharactersAreShownNotSent) {
  const struct {
    std::u16string text;
    std::string shown;
  } cases[] = {
      {u"plain あ text", "plain あ text"},
      {u"\x1b]2;title\x07", "^[]2;title^G"},  // OSC: would set the title
      {u"\x1b[2J", "^[[2J"},                  // CSI: would clear the screen
      {u"a\rb\nc\td", "a^Mb^Jc^Id"},          // CR would overwrite the line
      {u"\x7f", "^?"},
      {u"\u009b2J", "\uFFFD2J"},                         // C1 CSI, which some terminals obey
      {u"\u202Eevil", "\uFFFDevil"},                     // a right-to-left override
      {u"\u2066x\u2069", "\uFFFDx\uFFFD"},               // isolates
      {std::u16string(1, u'\xD800') + u"x", "\uFFFDx"},  // a lone surrogate
      {u"\U0001F600", "\U0001F600"},                     // a pair is a character like any other
  };
  for (const auto& c : cases) {
    const std::u16string text = c.text;
    EXPECT_EQ(TerminalSafe(text), c.shown);
  }
}

TEST(TerminalSafeBytes, MalformedUtf8AndControlsAreReplaced) {
  EXPECT_EQ(TerminalSafeBytes("story.txt"), "story.txt");
  EXPECT_EQ(TerminalSafeBytes("a\x1b[31mb"), "a^[[31mb");
  EXPECT_EQ(TerminalSafeBytes("\xff\xfe.txt"), "\uFFFD\uFFFD.txt");
  EXPECT_EQ(TerminalSafeBytes("\xc2\x9b"), "\uFFFD");  // C1 written in UTF-8
  EXPECT_EQ(TerminalSafeBytes("\xe3\x81\x82"), "あ");
  EXPECT_EQ(TerminalSafeBytes("\xe3\x81"), "\uFFFD\uFFFD");  // cut short
  EXPECT_EQ(TerminalSafeBytes("\xc0\xaf"), "\uFFFD\uFFFD");  // overlong "/"
}

// The line must fit the terminal's width, counting wide characters twice, or it wraps and the
// next redraw leaves the old line behind.
TEST(TerminalSafeFitted, CutsToTheColumnsWithAnEllipsis) {
  EXPECT_EQ(TerminalSafeFitted(u"short", 10), "short");
  EXPECT_EQ(TerminalSafeFitted(u"exactly10!", 10), "exactly10!");
  EXPECT_EQ(TerminalSafeFitted(u"one more char", 10), "one more …");
  EXPECT_EQ(TerminalSafeFitted(u"あいうえお", 10), "あいうえお");
  EXPECT_EQ(TerminalSafeFitted(u"あいうえおか", 10), "あいうえ…");
  EXPECT_EQ(TerminalSafeFitted(u"\x1b\x1b\x1b\x1b\x1b\x1b", 10), "^[^[^[^[…");
}

// File names are bytes that should be UTF-8; whatever they hold reaches the terminal harmlessly.
TEST(TerminalSafeBytes, NothingInANameCanSteerTheTerminal) {
  const struct {
    const char* what;
    std::string name;
    std::string shown;
  } cases[] = {
      {"plain and Japanese", "物語 1.txt", "物語 1.txt"},
      {"a title change", "a\x1b]0;PWNED\x07.txt", "a^[]0;PWNED^G.txt"},
      {"CR, LF and TAB", "a\rb\nc\td", "a^Mb^Jc^Id"},
      {"DEL", "a\x7f", "a^?"},
      {"C1 CSI",
       "a\xc2\x9b"
       "31m",
       "a\uFFFD"
       "31m"},
      {"bidi override", "\xe2\x80\xaetxt.exe", "\uFFFDtxt.exe"},
      {"line separator", "a\xe2\x80\xa8", "a\uFFFD"},
      {"malformed bytes one by one", "\xff\xe0\x80", "\uFFFD\uFFFD\uFFFD"},
      {"code page 932 name bytes", "\x82\xa0.txt", "\uFFFD\uFFFD.txt"},
  };
  for (const auto& c : cases) EXPECT_EQ(TerminalSafeBytes(c.name), c.shown) << c.what;
}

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
  for (const auto& c : cases) EXPECT_EQ(terminaltext::Utf8Of(c.text), c.utf8);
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
    EXPECT_EQ(terminaltext::Utf16Of(c.bytes), c.text) << c.what;
    EXPECT_EQ(terminaltext::IsWellFormedUtf8(c.bytes), c.wellFormed) << c.what;
    // Handed over in two pieces split anywhere, and a byte at a time: the same answer.
    for (std::size_t cut = 0; cut <= c.bytes.size(); ++cut) {
      terminaltext::Utf8Pieces pieces;
      pieces.Add(std::string_view(c.bytes).substr(0, cut));
      pieces.Add(std::string_view(c.bytes).substr(cut));
      EXPECT_EQ(pieces.WellFormed(), c.wellFormed) << c.what << ", cut at " << cut;
    }
    terminaltext::Utf8Pieces bytewise;
    for (const char byte : c.bytes) bytewise.Add(std::string_view(&byte, 1));
    EXPECT_EQ(bytewise.WellFormed(), c.wellFormed) << c.what << ", a byte at a time";
    if (c.wellFormed) {
      EXPECT_EQ(terminaltext::Utf8Of(c.text), c.bytes) << c.what;
    }
  }
}

}  // namespace
