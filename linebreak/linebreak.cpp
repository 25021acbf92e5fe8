#include "linebreak/linebreak.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/utext.h>

#include "terminaltext/terminal_text.h"
#include "utf8/utf8.h"

namespace linebreak {
namespace {

using View = std::u16string_view;

// The marks that end a sentence, and the closing brackets and quotes that may follow them and
// belong to it.
constexpr View kSentenceEnds = u"。！？!?";
constexpr View kClosers = u"」』）】〕〉》］｝〙〗”’)]}";

bool IsSentenceEnd(char16_t ch) { return kSentenceEnds.find(ch) != View::npos; }
bool IsCloser(char16_t ch) { return kClosers.find(ch) != View::npos; }

// True when `at` (0 < at < size) ends a sentence: a sentence end, perhaps behind closing brackets,
// stands in front of it and neither stands behind it.
bool EndsSentence(View text, std::size_t at) {
  const char16_t next = text[at];
  if (IsSentenceEnd(next) || IsCloser(next)) return false;
  std::size_t i = at;
  while (i > 0 && IsCloser(text[i - 1])) --i;
  return i > 0 && IsSentenceEnd(text[i - 1]);
}

}  // namespace

struct LineBreaker::Iterator {
  std::unique_ptr<icu::BreakIterator> iterator;
  UText text = UTEXT_INITIALIZER;
  bool ok = false;

  ~Iterator() { utext_close(&text); }

  bool IsBoundary(std::size_t at) {
    return ok && iterator->isBoundary(static_cast<int32_t>(at)) != 0;
  }
  // The last break opportunity at or before `at`, after `start`; `start` when there is none.
  std::size_t Preceding(std::size_t start, std::size_t at) {
    if (!ok) return start;
    const int32_t found = iterator->preceding(static_cast<int32_t>(at + 1));
    if (found == icu::BreakIterator::DONE || static_cast<std::size_t>(found) <= start) return start;
    return static_cast<std::size_t>(found);
  }
};

int Columns(View text) {
  int columns = 0;
  for (std::size_t i = 0; i < text.size();)
    columns += terminaltext::DisplayWidth(utf8::NextCodePoint(text, i));
  return columns;
}

LineBreaker::LineBreaker() : m_iterator(std::make_unique<Iterator>()) {
  UErrorCode status = U_ZERO_ERROR;
  m_iterator->iterator.reset(
      icu::BreakIterator::createLineInstance(icu::Locale("ja@lb=strict"), status));
  if (U_FAILURE(status)) m_iterator->iterator.reset();
}

LineBreaker::~LineBreaker() = default;

void LineBreaker::SetText(View text) {
  m_text = text;
  Iterator& it = *m_iterator;
  it.ok = false;
  if (!it.iterator) return;
  UErrorCode status = U_ZERO_ERROR;
  utext_openUChars(&it.text, text.data(), static_cast<int64_t>(text.size()), &status);
  if (U_FAILURE(status)) return;
  it.iterator->setText(&it.text, status);
  it.ok = U_SUCCESS(status);
}

std::size_t LineBreaker::NextCut(std::size_t start, int columns) {
  const View text = m_text;
  // The farthest end that fits; the ordinary spaces behind it take no column, as a line's end is
  // trimmed of them.
  std::size_t limit = start;
  int used = 0;
  for (std::size_t i = start; i < text.size();) {
    used += terminaltext::DisplayWidth(utf8::NextCodePoint(text, i));
    if (used > columns) break;
    limit = i;
  }
  if (limit == start) {
    std::size_t one = start;
    utf8::NextCodePoint(text, one);
    return one;
  }
  while (limit < text.size() && text[limit] == u' ') ++limit;
  if (limit >= text.size()) return text.size();
  for (std::size_t at = limit; at > start; --at) {
    if (EndsSentence(text, at) && m_iterator->IsBoundary(at)) return at;
  }
  if (const std::size_t found = m_iterator->Preceding(start, limit); found > start) return found;
  // No opportunity (a long URL): cut at the width, but not inside a surrogate pair.
  while (limit > start && text[limit - 1] == u' ') --limit;
  return limit;
}

std::vector<std::size_t> BreakOpportunities(View text) {
  std::vector<std::size_t> found;
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> iterator(
      icu::BreakIterator::createLineInstance(icu::Locale("ja@lb=strict"), status));
  if (U_FAILURE(status)) return found;
  UText ut = UTEXT_INITIALIZER;
  utext_openUChars(&ut, text.data(), static_cast<int64_t>(text.size()), &status);
  iterator->setText(&ut, status);
  if (U_SUCCESS(status)) {
    for (int32_t at = iterator->next(); at != icu::BreakIterator::DONE; at = iterator->next()) {
      found.push_back(static_cast<std::size_t>(at));
    }
  }
  utext_close(&ut);
  return found;
}

std::vector<std::size_t> WrapToColumns(View text, int columns) {
  std::vector<std::size_t> starts;
  LineBreaker breaker;
  breaker.SetText(text);
  std::size_t start = 0;
  while (start < text.size()) {
    start = breaker.NextCut(start, columns);
    while (start < text.size() && text[start] == u' ') ++start;
    if (start < text.size()) starts.push_back(start);
  }
  return starts;
}

}  // namespace linebreak
