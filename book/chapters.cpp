#include "book/chapters.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>
#include <unicode/utypes.h>

namespace book {
namespace {

using View = std::u16string_view;

// A heading word, then nothing, or a title behind a space, a colon, a dot, a dash or a bracket.
// A heading is short: a longer line that begins so is a sentence ("第一章で述べたように…" has no
// mark behind the word and is none anyway).
constexpr char16_t kBuiltIn[] =
    u"^[ \\u3000]*(?:"
    u"第[0-9０-９一二三四五六七八九十百千〇零壱弐参]+[章話回部編幕節巻]"
    u"|序章|終章|序幕|終幕|間章|幕間|プロローグ|エピローグ"
    u"|(?i:chapter[ \\u3000]+(?:[0-9]+|[a-z]+)|prologue|epilogue)"
    u")(?:[ \\u3000:：.．、・\\-－―「『（(【〔].*)?$";
constexpr std::size_t kLongestBuiltIn = 40;

// The first characters a built-in heading may have behind its spaces: a quick test that spares
// nearly every line of a book the regular expression.
bool MayBeBuiltIn(View line) {
  const std::size_t first = line.find_first_not_of(u" \u3000");
  if (first == View::npos || line.size() > kLongestBuiltIn) return false;
  return View(u"第序終間幕プエCcPpEe").find(line[first]) != View::npos;
}

}  // namespace

struct ChapterPatterns::Matcher {
  std::unique_ptr<icu::RegexPattern> pattern;
  std::unique_ptr<icu::RegexMatcher> matcher;
};

ChapterPatterns::ChapterPatterns(const std::string& pattern)
    : m_matcher(std::make_unique<Matcher>()), m_builtIn(pattern.empty()) {
  UErrorCode status = U_ZERO_ERROR;
  UParseError where{};
  const icu::UnicodeString source =
      m_builtIn ? icu::UnicodeString(kBuiltIn) : icu::UnicodeString::fromUTF8(pattern);
  m_matcher->pattern.reset(icu::RegexPattern::compile(source, 0, where, status));
  if (U_SUCCESS(status)) m_matcher->matcher.reset(m_matcher->pattern->matcher(status));
  if (U_FAILURE(status)) {
    m_matcher->matcher.reset();
    m_failure = std::string(u_errorName(status)) + " at offset " + std::to_string(where.offset);
  }
}

ChapterPatterns::~ChapterPatterns() = default;

bool ChapterPatterns::IsHeading(View line) {
  if (!m_matcher->matcher) return false;
  if (m_builtIn && !MayBeBuiltIn(line)) return false;
  // An alias of the line, not a copy: the matcher reads it only until the next reset.
  const icu::UnicodeString text(false, line.data(), static_cast<int32_t>(line.size()));
  icu::RegexMatcher& matcher = *m_matcher->matcher;
  matcher.reset(text);
  UErrorCode status = U_ZERO_ERROR;
  const bool found = matcher.find(status) != 0;
  return U_SUCCESS(status) && found;
}

}  // namespace book
