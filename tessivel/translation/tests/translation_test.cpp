// Fill puts a message's parts in by name: story text quoted in a message may hold braces of its
// own, and must come out as written, never read as a part.

#include "tessivel/translation/translation.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Fill, PutsInEachNamedPartOnceAsGiven) {
  const struct {
    const char* text;
    std::string expected;
  } cases[] = {
      {"target {target} at line {line}", "target \"{line}\" at line 3"},
      {"{line}{line}", "33"},
      {"{line} before {target}", "3 before \"{line}\""},
      {"no parts", "no parts"},
      {"", ""},
      {"{unknown} stays", "{unknown} stays"},
      {"an open { alone", "an open { alone"},
      {"{ {line}", "{ 3"},
      {"{{line}}", "{3}"},
      {"ends open {line", "ends open {line"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tessivel::Fill(c.text, {{"target", "\"{line}\""}, {"line", "3"}}), c.expected)
        << c.text;
  }
}

TEST(Paragraphs, JoinsWithOneEmptyLine) {
  EXPECT_EQ(tessivel::Paragraphs({"a\n", "b\n", "c\n"}), "a\n\nb\n\nc\n");
  EXPECT_EQ(tessivel::Paragraphs({"alone\n"}), "alone\n");
}

}  // namespace
