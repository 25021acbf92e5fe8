#pragma once
// Which lines of a book are chapter headings by themselves: 第一章, 第1話, 第三回, 序章, 終章,
// プロローグ, エピローグ, "Chapter 3", each alone on its line or followed by a title behind a
// space or a mark; or, instead of these, what a user's ICU regular expression finds in the line.

#include <memory>
#include <string>
#include <string_view>

namespace book {

class ChapterPatterns {
 public:
  // The built-in patterns when `pattern` is empty; else the user's (UTF-8), which a line matches
  // when it finds a match anywhere in it (^ and $ anchor it to the whole line).
  explicit ChapterPatterns(const std::string& pattern);
  ~ChapterPatterns();
  ChapterPatterns(const ChapterPatterns&) = delete;
  ChapterPatterns& operator=(const ChapterPatterns&) = delete;

  // Empty when the pattern compiled; else why not, in ICU's words and with the offset.
  const std::string& Failure() const { return m_failure; }

  bool IsHeading(std::u16string_view line);

 private:
  struct Matcher;
  std::unique_ptr<Matcher> m_matcher;
  bool m_builtIn;
  std::string m_failure;
};

}  // namespace book
