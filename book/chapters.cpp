#include "book/chapters.h"

#include "linebreak/icu.h"
#include "utf8/utf8.h"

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
  const linebreak::IcuFunctions* icu = linebreak::Icu();
  URegularExpression* regex = nullptr;

  ~Matcher() {
    if (regex != nullptr) icu->regexClose(regex);
  }
};

ChapterPatterns::ChapterPatterns(const std::string& pattern)
    : m_matcher(std::make_unique<Matcher>()), m_builtIn(pattern.empty()) {
  const linebreak::IcuFunctions* icu = m_matcher->icu;
  if (icu == nullptr) {
    m_failure = linebreak::IcuFailure();
    return;
  }
  const std::u16string source = m_builtIn ? std::u16string(kBuiltIn) : utf8::Utf16Of(pattern);
  UErrorCode status = U_ZERO_ERROR;
  UParseError where{};
  URegularExpression* regex =
      icu->regexOpen(source.data(), static_cast<int32_t>(source.size()), 0, &where, &status);
  if (U_FAILURE(status)) {
    if (regex != nullptr) icu->regexClose(regex);
    m_failure = std::string(icu->errorName(status)) + " at offset " + std::to_string(where.offset);
    return;
  }
  m_matcher->regex = regex;
}

ChapterPatterns::~ChapterPatterns() = default;

bool ChapterPatterns::IsHeading(View line) {
  Matcher& matcher = *m_matcher;
  if (matcher.regex == nullptr) return false;
  if (m_builtIn && !MayBeBuiltIn(line)) return false;
  // The matcher reads the line where it stands, until the next line is set.
  UErrorCode status = U_ZERO_ERROR;
  matcher.icu->regexSetText(matcher.regex, line.data(), static_cast<int32_t>(line.size()), &status);
  const bool found = U_SUCCESS(status) && matcher.icu->regexFind(matcher.regex, 0, &status) != 0;
  return U_SUCCESS(status) && found;
}

}  // namespace book
