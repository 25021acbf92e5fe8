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

}  // namespace

// IsTerminalSafeBytes says yes exactly when TerminalSafeBytes would change nothing.
TEST(IsTerminalSafeBytes, TrueExactlyWhenNothingWouldChange) {
  const std::string_view cases[] = {
      "",
      "story.txt",
      "物語 1.tvn",
      "\U0001F600",
      "tab\there",
      "line\n",
      "\x1b[2J",
      "\x7f",
      "\xc2\x9b",
      "\xc2\x85",
      "\xe2\x80\xae",
      "\xe2\x81\xa6",
      "\xed\xa0\x80",
      "\xff",
      "\xe3\x81",
      "\xc0\xaf",
      "\xa4\xa2",
  };
  for (const std::string_view bytes : cases) {
    EXPECT_EQ(terminaltext::IsTerminalSafeBytes(bytes), TerminalSafeBytes(bytes) == bytes)
        << TerminalSafeBytes(bytes);
  }
}
