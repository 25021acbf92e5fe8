#include "safe_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using tessivel::TerminalSafe;
using tessivel::TerminalSafeBytes;
using tessivel::TerminalSafeFitted;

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

}  // namespace
