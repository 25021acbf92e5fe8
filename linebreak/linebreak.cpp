#include "linebreak/linebreak.h"

#include <array>
#include <cstdint>
#include <memory>

#include "linebreak/icu.h"
#include "terminaltext/terminal_text.h"
#include "utf8/utf8.h"

namespace linebreak {
namespace {

using View = std::u16string_view;

// The marks that end a sentence, and the closing brackets and quotes that may follow them and
// belong to it.
constexpr View kSentenceEnds = u"。！？!?";
constexpr View kClosers = u"」』）】〕〉》］｝〙〗”’)]}";

// Asked of every place a line may end: most characters are none of these, told by their range
// alone.
bool IsSentenceEnd(char16_t ch) {
  return (ch < 0x80 || ch == u'。' || (ch >= u'！' && ch <= u'？')) &&
         kSentenceEnds.find(ch) != View::npos;
}
bool IsCloser(char16_t ch) {
  return (ch < 0x80 || (ch >= u'’' && ch <= u'”') || (ch >= u'〉' && ch <= u'〙') ||
          (ch >= u'）' && ch <= u'｝')) &&
         kClosers.find(ch) != View::npos;
}
bool IsComma(char16_t ch) { return ch == u'、' || ch == u'，' || ch == u','; }

// True when `at` (0 < at < size) ends a sentence: a sentence end, perhaps behind closing brackets,
// stands in front of it and neither stands behind it.
bool EndsSentence(View text, std::size_t at) {
  const char16_t next = text[at];
  if (IsSentenceEnd(next) || IsCloser(next)) return false;
  std::size_t i = at;
  while (i > 0 && IsCloser(text[i - 1])) --i;
  return i > 0 && IsSentenceEnd(text[i - 1]);
}

// The display width of the character at `i`, and `i` moved past it: for a character of one unit,
// one lookup, as a book's lines are measured character by character.
int WidthAt(View text, std::size_t& i) {
  static const auto widths = [] {
    auto table = std::make_unique<std::array<std::uint8_t, 0x10000>>();
    for (std::size_t unit = 0; unit < table->size(); ++unit) {
      (*table)[unit] =
          static_cast<std::uint8_t>(terminaltext::DisplayWidth(static_cast<char32_t>(unit)));
    }
    return table;
  }();
  const char16_t unit = text[i];
  if (unit < 0xD800 || unit > 0xDFFF) {
    ++i;
    return (*widths)[unit];
  }
  return terminaltext::DisplayWidth(utf8::NextCodePoint(text, i));
}

}  // namespace

// ICU's line break iterator with the Japanese strict rules, when ICU is there.
class IcuBreaker {
 public:
  const IcuFunctions* icu = Icu();
  UBreakIterator* iterator = nullptr;
  bool ok = false;

  IcuBreaker() {
    if (icu == nullptr) return;
    UErrorCode status = U_ZERO_ERROR;
    // The locale of the Japanese strict rules.
    iterator = icu->breakOpen(UBRK_LINE, "ja@lb=strict", nullptr, 0, &status);
    if (U_FAILURE(status)) iterator = nullptr;
  }
  ~IcuBreaker() {
    if (iterator != nullptr) icu->breakClose(iterator);
  }
  IcuBreaker(const IcuBreaker&) = delete;
  IcuBreaker& operator=(const IcuBreaker&) = delete;

  void SetText(View text) {
    ok = false;
    if (iterator == nullptr) return;
    UErrorCode status = U_ZERO_ERROR;
    icu->breakSetText(iterator, text.data(), static_cast<int32_t>(text.size()), &status);
    ok = U_SUCCESS(status);
  }
  bool IsBoundary(std::size_t at) const {
    return ok && icu->breakIsBoundary(iterator, static_cast<int32_t>(at)) != 0;
  }
  // The last break opportunity at or before `at`, after `start`; `start` when there is none.
  std::size_t Preceding(std::size_t start, std::size_t at) const {
    if (!ok) return start;
    const int32_t found = icu->breakPreceding(iterator, static_cast<int32_t>(at + 1));
    if (found == UBRK_DONE || static_cast<std::size_t>(found) <= start) return start;
    return static_cast<std::size_t>(found);
  }
};

struct LineBreaker::Iterator : IcuBreaker {};

std::string LineBreakFailure() { return Icu() != nullptr ? std::string() : IcuFailure(); }

int Columns(View text) {
  int columns = 0;
  for (std::size_t i = 0; i < text.size();) columns += WidthAt(text, i);
  return columns;
}

LineBreaker::LineBreaker() : m_iterator(std::make_unique<Iterator>()) {}

LineBreaker::~LineBreaker() = default;

void LineBreaker::SetText(View text) {
  m_text = text;
  m_iterator->SetText(text);
}

std::size_t LineBreaker::NextCut(std::size_t start, int columns) {
  const View text = m_text;
  // The farthest end that fits; the ordinary spaces behind it take no column, as a line's end is
  // trimmed of them.
  std::size_t limit = start;
  std::size_t half = text.size();  // where the line is first at least half full
  int used = 0;
  for (std::size_t i = start; i < text.size();) {
    used += WidthAt(text, i);
    if (used > columns) break;
    limit = i;
    if (used * 2 >= columns && half == text.size()) half = i;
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
  // Inside a longer sentence, behind its last comma when that leaves the line at least half
  // full: the reader gets a clause whole.
  for (std::size_t at = limit; at >= half && at > start + 1; --at) {
    if (!IsComma(text[at - 1]) || IsComma(text[at]) || IsCloser(text[at])) continue;
    if (m_iterator->IsBoundary(at)) return at;
  }
  if (const std::size_t found = m_iterator->Preceding(start, limit); found > start) return found;
  // No opportunity (a long URL): cut at the width, but not inside a surrogate pair.
  while (limit > start && text[limit - 1] == u' ') --limit;
  return limit;
}

std::vector<std::size_t> BreakOpportunities(View text) {
  std::vector<std::size_t> found;
  IcuBreaker iterator;
  iterator.SetText(text);
  if (!iterator.ok) return found;
  for (int32_t at = iterator.icu->breakNext(iterator.iterator); at != UBRK_DONE;
       at = iterator.icu->breakNext(iterator.iterator)) {
    found.push_back(static_cast<std::size_t>(at));
  }
  return found;
}

std::vector<std::size_t> WrapToColumns(View text, int columns) {
  std::vector<std::size_t> starts;
  // One iterator a thread: opening ICU's Japanese rules costs more than wrapping a map's label.
  thread_local LineBreaker breaker;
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
