#include "book/book_story.h"

#include <algorithm>
#include <utility>

#include "book/chapters.h"
#include "book/notation.h"
#include "linebreak/linebreak.h"
#include "scriptfile/codepage932.h"
#include "storyfiles/story_text.h"
#include "utf8/utf8.h"

namespace book {
namespace {

using View = std::u16string_view;
constexpr std::size_t npos = View::npos;

// The longest label a heading gives, in UTF-16 units: a heading longer than that is a sentence
// more than a name, and the map shows the label whole.
constexpr std::size_t kLongestLabel = 40;

// The line that begins at `start`, and `start` moved past its line end: CR LF, CR and LF each
// end a line of a book.
View NextBookLine(View text, std::size_t& start) {
  const std::size_t from = start;
  std::size_t end = from;
  while (end < text.size() && text[end] != u'\r' && text[end] != u'\n') ++end;
  start = end;
  if (start < text.size()) {
    start += text[start] == u'\r' && start + 1 < text.size() && text[start + 1] == u'\n' ? 2 : 1;
  }
  return text.substr(from, end - from);
}

View TrimSpaces(View text) {
  const std::size_t first = text.find_first_not_of(u' ');
  if (first == npos) return text.substr(text.size());
  return text.substr(first, text.find_last_not_of(u' ') - first + 1);
}

bool IsDashLine(View line) {
  const View trimmed = TrimSpaces(line);
  return trimmed.size() >= 10 && trimmed.find_first_not_of(u'-') == npos;
}

// Aozora Bunko's opening block explains the notation between two lines of dashes, right under
// the title and the author: [begin, end) of the text, or {0, 0} when there is none.
std::pair<std::size_t, std::size_t> OpeningBlock(View text) {
  constexpr int kLinesSought = 30;
  std::size_t at = 0;
  for (int line = 0; line < kLinesSought && at < text.size(); ++line) {
    const std::size_t begin = at;
    if (!IsDashLine(NextBookLine(text, at))) continue;
    std::size_t next = at;
    if (NextBookLine(text, next).find(u"【テキスト中に現れる記号について】") == npos) return {0, 0};
    while (next < text.size()) {
      if (IsDashLine(NextBookLine(text, next))) return {begin, next};
    }
    return {0, 0};
  }
  return {0, 0};
}

char16_t FullWidthOf(char16_t marker) { return static_cast<char16_t>(marker - u'!' + u'！'); }

// Appends `text` with its markers made story text and its characters with no code page 932
// code made 〓: the second of two "?", ":" or ">" in a row becomes full-width.
void AppendInert(View text, std::u16string& out) {
  const std::size_t from = out.size();
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t ch = text[i];
    if ((ch == u'?' || ch == u':' || ch == u'>') && out.size() > from && out.back() == ch) {
      out += FullWidthOf(ch);
    } else if (ch != u'?' && scriptfile::CodeAt(text, i) == scriptfile::kUnmappableCode) {
      out += kGeta;  // CodeAt left i on a surrogate pair's second half
    } else {
      out += ch;
    }
  }
}

// Makes the story's lines from the book's paragraphs.
class StoryWriter {
 public:
  StoryWriter(const BookOptions& options, ChapterPatterns& chapters, std::u16string& out)
      : m_columns(std::max(options.columns, 2)), m_chapters(chapters), m_out(out) {}

  // One line of the book, its notation read; `chapters` false where no heading is sought (the
  // colophon).
  void Add(const NotatedLine& line, bool chapters) {
    const View text = line.text;
    std::size_t from = 0;
    bool heading = line.heading;
    for (const std::size_t at : line.breaks) {
      Paragraph(text.substr(from, at - from), heading, chapters);
      heading = heading && !HasText(text.substr(from, at - from));
      EmptyLine();
      from = at;
    }
    const View last = text.substr(from);
    // A line of notes alone (an indent, a heading block's bounds) stands for nothing.
    if (line.hadNote && !HasText(last)) return;
    Paragraph(last, heading, chapters);
  }

 private:
  static bool HasText(View text) { return text.find_first_not_of(u" \u3000\t") != npos; }

  void EmptyLine() { m_emptyPending = !m_out.empty(); }

  void Paragraph(View raw, bool heading, bool chapters) {
    if (!HasText(raw)) {
      EmptyLine();
      return;
    }
    m_paragraph.clear();
    AppendInert(TrimSpaces(raw), m_paragraph);
    const View text = m_paragraph;
    heading = heading || (chapters && m_chapters.IsHeading(text));
    if (m_emptyPending) m_out += u'\n';
    m_emptyPending = false;
    const bool labelled = heading && !m_out.empty() && MakeLabel(text);
    m_breaker.SetText(text);
    std::size_t start = 0;
    bool first = true;
    while (start < text.size()) {
      while (start < text.size() && text[start] == u' ') ++start;
      if (start == text.size()) break;
      const bool own = first && labelled;
      // A "[" that begins a line becomes "［", a column wider.
      const int columns = !own && text[start] == u'[' ? m_columns - 1 : m_columns;
      const std::size_t end = m_breaker.NextCut(start, columns);
      const View shown = TrimSpaces(text.substr(start, end - start));
      if (own) {
        m_out += m_label;
        m_out += shown;
      } else if (shown.front() == u'[' && shown.find(u']') != npos) {
        m_out += u'［';
        m_out += shown.substr(1);
      } else {
        m_out += shown;
      }
      m_out += u'\n';
      start = end;
      first = false;
    }
  }

  // The label of a heading into m_label: its text without brackets and spaces at the ends. False
  // when nothing is left of it.
  bool MakeLabel(View text) {
    m_label.assign(1, u'[');
    const std::size_t first = text.find_first_not_of(u" \u3000");
    const std::size_t last = text.find_last_not_of(u" \u3000");
    for (std::size_t i = first; i <= last && m_label.size() <= kLongestLabel; ++i) {
      if (text[i] == u'[' || text[i] == u']') continue;
      if (scriptfile::IsSurrogatePairAt(text, i) && m_label.size() == kLongestLabel) break;
      m_label += text[i];
    }
    if (m_label.size() == 1) return false;
    m_label += u']';
    return true;
  }

  const int m_columns;
  ChapterPatterns& m_chapters;
  std::u16string& m_out;
  linebreak::LineBreaker m_breaker;
  std::u16string m_paragraph;
  std::u16string m_label;
  bool m_emptyPending = false;
};

}  // namespace

BookStoryText MakeBookStoryText(std::string_view bytes, const BookOptions& options) {
  BookStoryText story;
  ChapterPatterns chapters(options.chapters);
  if (!chapters.Failure().empty()) {
    story.failure = chapters.Failure();
    return story;
  }
  const std::u16string text = storyfiles::DecodeStoryText(bytes);
  story.text.reserve(text.size() + text.size() / 8);
  StoryWriter writer(options, chapters, story.text);
  NotationReader notation(options.ruby);
  NotatedLine notated;
  const auto [blockBegin, blockEnd] = OpeningBlock(text);
  bool colophon = false;
  std::size_t at = 0;
  while (at < text.size()) {
    if (at == blockBegin && blockEnd > blockBegin) at = blockEnd;
    if (at >= text.size()) break;
    const View line = NextBookLine(text, at);
    // The colophon, from 底本： to the end, is kept line for line and holds no chapter.
    colophon = colophon || TrimSpaces(line).starts_with(u"底本：");
    notation.Read(line, notated);
    writer.Add(notated, !colophon);
  }
  story.ok = true;
  return story;
}

std::string OptionsFailure(const BookOptions& options) {
  return ChapterPatterns(options.chapters).Failure();
}

BookStory MakeBookStory(std::string_view bytes, const BookOptions& options) {
  BookStoryText made = MakeBookStoryText(bytes, options);
  BookStory story;
  story.ok = made.ok;
  story.failure = std::move(made.failure);
  if (made.ok) story.text = utf8::Utf8Of(made.text);
  return story;
}

}  // namespace book
