#include "book/book_story.h"

#include <algorithm>
#include <bitset>
#include <cerrno>
#include <memory>
#include <utility>

#include "book/chapters.h"
#include "book/notation.h"
#include "linebreak/linebreak.h"
#include "scriptfile/codepage932.h"
#include "scriptfile/ordered_pieces.h"
#include "storyfiles/story_files.h"
#include "storyfiles/story_text.h"
#include "storyfiles/system_calls.h"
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
  constexpr int kLinesInBlock = 60;
  std::size_t at = 0;
  for (int line = 0; line < kLinesSought && at < text.size(); ++line) {
    const std::size_t begin = at;
    if (!IsDashLine(NextBookLine(text, at))) continue;
    std::size_t next = at;
    if (NextBookLine(text, next).find(u"【テキスト中に現れる記号について】") == npos) return {0, 0};
    for (int inside = 0; inside < kLinesInBlock && next < text.size(); ++inside) {
      if (IsDashLine(NextBookLine(text, next))) return {begin, next};
    }
    return {0, 0};
  }
  return {0, 0};
}

char16_t FullWidthOf(char16_t marker) { return static_cast<char16_t>(marker - u'!' + u'！'); }

// The UTF-16 units that have no code page 932 code, "?" (whose code is the one of a character
// with none) aside: one lookup a character.
class Uncarried {
 public:
  Uncarried() {
    for (std::size_t unit = 0; unit < 0x10000; ++unit) {
      m_units[unit] = unit != u'?' && scriptfile::CodeOf(static_cast<char16_t>(unit)) ==
                                          scriptfile::kUnmappableCode;
    }
  }
  bool operator()(char16_t unit) const { return m_units[unit]; }

 private:
  std::bitset<0x10000> m_units;
};

// Appends `text` with its markers made story text and its characters with no code page 932
// code made 〓: the second of two "?", ":" or ">" in a row becomes full-width.
void AppendInert(View text, std::u16string& out) {
  static const Uncarried uncarried;
  const std::size_t from = out.size();
  out.resize(from + text.size());
  char16_t* o = out.data() + from;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t ch = text[i];
    if ((ch == u'?' || ch == u':' || ch == u'>') && o > out.data() + from && o[-1] == ch) {
      *o++ = FullWidthOf(ch);
    } else if (uncarried(ch)) {
      *o++ = kGeta;
      if (scriptfile::IsSurrogatePairAt(text, i)) ++i;
    } else {
      *o++ = ch;
    }
  }
  out.resize(static_cast<std::size_t>(o - out.data()));
}

// Makes the story's lines from the book's paragraphs.
class StoryWriter {
 public:
  // `started` when a line of the story stands before what this writer writes.
  StoryWriter(const BookOptions& options, ChapterPatterns& chapters, std::u16string& out,
              bool started)
      : m_columns(std::max(options.columns, 2)),
        m_chapters(chapters),
        m_out(out),
        m_started(started) {}

  bool Started() const { return m_started; }
  // An empty line is owed to the story before its next line.
  bool EmptyPending() const { return m_emptyPending; }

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

  void EmptyLine() { m_emptyPending = m_started; }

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
    const bool labelled = heading && m_started && MakeLabel(text);
    m_started = true;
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
  bool m_started;
  bool m_emptyPending = false;
};

// Where the making of a piece of the book begins: what the lines before it leave.
struct BookState {
  HeadingBlock block;
  bool colophon = false;  // from 底本： on, no line is a chapter
  bool started = false;   // a line of the story is written
  bool operator==(const BookState&) const = default;
};

// A piece of the book's bytes, whole lines, and the story made of it.
struct BookPiece {
  std::string_view bytes;
  std::u16string decoded;  // the bytes as characters
  bool first = false;      // the book's beginning, where the opening block is sought
  BookState entry;
  std::u16string text;
  BookState exit;
  bool emptyPending = false;
  std::string formed;  // the text as the caller's form makes it
  // The text as the player's script: its lines, and the first too long among them, or 0.
  std::u16string script;
  std::size_t lines = 0;
  std::size_t longLine = 0;
};

using storyfiles::StoryEncoding;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr unsigned kMostHelpers = 6;
// The first piece holds at least this many lines, so that the opening block is sought in it
// whole.
constexpr int kOpeningLines = 100;

StoryEncoding EncodingOf(std::string_view bytes) {
  return storyfiles::ReadsAsUtf8(bytes) ? StoryEncoding::kUtf8 : StoryEncoding::kCodePage932;
}

// The end of the piece that begins at `from`: about `size` bytes on, just behind a line end (LF,
// or a CR with no LF behind it), as CR and LF are themselves in both encodings.
std::size_t PieceEnd(std::string_view bytes, std::size_t from, std::size_t size, bool first) {
  std::size_t at = from;
  if (first) {
    for (int line = 0; line < kOpeningLines && at < bytes.size(); ++line) {
      at = bytes.find_first_of("\r\n", at);
      if (at == std::string_view::npos) return bytes.size();
      at += bytes.substr(at).starts_with("\r\n") ? 2 : 1;
    }
  }
  at = std::max(at, from + std::max<std::size_t>(size, 1));
  if (at >= bytes.size()) return bytes.size();
  for (; at < bytes.size(); ++at) {
    if (bytes[at - 1] == '\n') return at;
    if (bytes[at - 1] == '\r' && bytes[at] != '\n') return at;
  }
  return bytes.size();
}

void MakePiece(BookPiece& piece, StoryEncoding encoding, const BookOptions& options) {
  ChapterPatterns chapters(options.chapters);
  storyfiles::DecodeStoryBytes(piece.bytes, encoding, piece.decoded);
  const View text = piece.decoded;
  piece.text.clear();
  StoryWriter writer(options, chapters, piece.text, piece.entry.started);
  NotationReader notation(options.ruby, piece.entry.block);
  NotatedLine notated;
  const auto [blockBegin, blockEnd] =
      piece.first ? OpeningBlock(text) : std::pair<std::size_t, std::size_t>{};
  bool colophon = piece.entry.colophon;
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
  piece.exit = {notation.Block(), colophon, writer.Started()};
  piece.emptyPending = writer.EmptyPending();
}

}  // namespace

namespace {

// Makes the story of `bytes` a piece at a time: `finish` runs on the helper that made a piece
// (and on the caller's thread for a piece made again), `take` on the caller's thread in order,
// with an empty line owed between two pieces handed over as a piece of its own, "\n".
//
// `bytes` is the room of the whole book, of which `readTo(want)` makes at least the first `want`
// bytes there (all of them when there are fewer) and tells how many are, or 0 when the reading
// failed; a book read whole has none. `encoding` is the whole book's.
using ReadTo = std::function<std::size_t(std::size_t want)>;
void RunPieces(std::string_view bytes, StoryEncoding encoding, const ReadTo& readTo,
               const BookOptions& options, const std::function<void(BookPiece&)>& finish,
               const std::function<bool(BookPiece&)>& take) {
  std::size_t from = 0;
  std::size_t read = bytes.size();
  if (readTo) read = readTo(std::min(bytes.size(), kByteOrderMark.size()));
  if (encoding == StoryEncoding::kUtf8 && bytes.substr(0, read).starts_with(kByteOrderMark)) {
    from = kByteOrderMark.size();
  }
  std::size_t pieces = 0;
  BookState state;
  bool pending = false;
  BookPiece emptyLine;
  emptyLine.text = u"\n";
  bool emptyLineFinished = false;
  scriptfile::OrderedPieces<BookPiece> helpers(
      [&](BookPiece& piece) {
        MakePiece(piece, encoding, options);
        finish(piece);
      },
      kMostHelpers);
  helpers.Run(
      [&](BookPiece& piece, bool& last) {
        std::size_t to = PieceEnd(bytes.substr(0, read), from, options.pieceBytes, pieces == 0);
        // A piece ends at a line end among the bytes read, or at the book's end.
        while (to == read && read < bytes.size()) {
          read = readTo(std::max(read + (read - from), from + options.pieceBytes + 4096));
          if (read == 0) return false;
          to = PieceEnd(bytes.substr(0, read), from, options.pieceBytes, pieces == 0);
        }
        piece.bytes = bytes.substr(from, to - from);
        piece.first = pieces == 0;
        // Guessed: what most pieces begin with; the piece is made again where the guess is wrong.
        piece.entry = BookState{};
        piece.entry.started = !piece.first;
        from = to;
        ++pieces;
        last = from >= bytes.size();
        return true;
      },
      [&](BookPiece& piece) {
        if (!piece.first && !(piece.entry == state)) {
          piece.entry = state;
          MakePiece(piece, encoding, options);
          finish(piece);
        }
        const std::u16string& text = piece.text;
        if (pending && !text.empty() && text.front() != u'\n') {
          if (!emptyLineFinished) finish(emptyLine);
          emptyLineFinished = true;
          if (!take(emptyLine)) return false;
        }
        pending = text.empty() ? pending || piece.emptyPending : piece.emptyPending;
        state = piece.exit;
        return take(piece);
      });
}

}  // namespace

BookStoryText MakeBookStoryText(std::string_view bytes, const BookOptions& options) {
  BookStoryText story;
  story.failure = OptionsFailure(options);
  if (!story.failure.empty()) return story;
  RunPieces(
      bytes, EncodingOf(bytes), {}, options, [](BookPiece&) {},
      [&](BookPiece& piece) {
        story.text += piece.text;
        return true;
      });
  story.ok = true;
  return story;
}

std::string MakeBookStoryPieces(std::string_view bytes, const BookOptions& options,
                                const FormLines& form, const TakeBytes& take) {
  std::string failure = OptionsFailure(options);
  if (!failure.empty()) return failure;
  RunPieces(
      bytes, EncodingOf(bytes), {}, options,
      [&](BookPiece& piece) {
        piece.formed.clear();
        form(piece.text, piece.formed);
      },
      [&](BookPiece& piece) { return take(piece.formed); });
  return failure;
}

namespace {

// MakeBookScript of a book read whole, or of one read as it is made.
std::string MakeScript(std::string_view bytes, StoryEncoding encoding, const ReadTo& readTo,
                       const BookOptions& options, storyfiles::StoryScript& story) {
  story = {};
  std::string failure = OptionsFailure(options);
  if (!failure.empty()) return failure;
  // Mostly two units a book's byte, its line ends as much again: pages of the room that stay
  // unused are never touched.
  story.script.reserve(2 * bytes.size() + 2);
  std::size_t lines = 0;
  RunPieces(
      bytes, encoding, readTo, options,
      [](BookPiece& piece) {
        piece.script.clear();
        piece.longLine = storyfiles::AppendScriptOfLines(piece.text, piece.script);
        piece.lines = static_cast<std::size_t>(std::ranges::count(piece.text, u'\n'));
      },
      [&](BookPiece& piece) {
        if (piece.longLine != 0) {
          story.script = {};
          story.longLine = lines + piece.longLine;
          return false;
        }
        story.script += piece.script;
        lines += piece.lines;
        return true;
      });
  return failure;
}

// Reads an opened book's bytes into `room` as far as asked: a file's bytes come with no zeroed
// room before them, and only as the pieces need them.
class BookReader {
 public:
  BookReader(storyfiles::OpenedFile& file, std::size_t size)
      : m_file(file), m_room(new char[size]), m_size(size) {}
  std::string_view Bytes() const { return {m_room.get(), m_size}; }
  int Error() const { return m_error; }

  // At least `want` bytes there (all of them when there are fewer): how many are, 0 on a failure.
  std::size_t ReadTo(std::size_t want) {
    want = std::min(want, m_size);
    while (m_read < want && m_error == 0) {
      const ssize_t got =
          storyfiles::Sys().read(m_file.fd.get(), m_room.get() + m_read,
                                 std::min(want - m_read + kReadAhead, m_size - m_read));
      if (got < 0) {
        if (errno != EINTR) m_error = errno;
      } else if (got == 0) {
        m_error = storyfiles::kChangedWhileRead;  // it is shorter than it was
      } else {
        m_read += static_cast<std::size_t>(got);
      }
    }
    return m_error == 0 ? m_read : 0;
  }
  // Reads the rest, and tells whether the file is still what it was when it was opened.
  int End() {
    if (m_error != 0) return m_error;
    if (ReadTo(m_size) != m_size) return m_error;
    char more = 0;
    ssize_t got = 0;
    while ((got = storyfiles::Sys().read(m_file.fd.get(), &more, 1)) < 0 && errno == EINTR) {
    }
    if (got < 0) return errno;
    if (got > 0) return storyfiles::kChangedWhileRead;  // it has grown
    if (const storyfiles::FileResult unchanged = storyfiles::CheckUnchanged(m_file); !unchanged) {
      return unchanged.error;
    }
    return m_file.fd.Close();
  }

 private:
  static constexpr std::size_t kReadAhead = std::size_t{1} << 20;
  storyfiles::OpenedFile& m_file;
  std::unique_ptr<char[]> m_room;
  std::size_t m_size;
  std::size_t m_read = 0;
  int m_error = 0;
};

}  // namespace

std::string MakeBookScript(std::string_view bytes, const BookOptions& options,
                           storyfiles::StoryScript& story) {
  return MakeScript(bytes, EncodingOf(bytes), {}, options, story);
}

int ReadBookScript(const std::string& path, const BookOptions& options,
                   storyfiles::StoryScript& story, std::string& failure) {
  story = {};
  failure.clear();
  storyfiles::OpenedFile file;
  if (const storyfiles::FileResult opened = storyfiles::OpenOrdinaryFile(path, file); !opened) {
    return opened.error;
  }
  BookReader reader(file, file.size);
  // The encoding is the whole book's: most code page 932 books tell theirs in their first
  // bytes, and are made as they are read; any other is read whole first.
  constexpr std::size_t kFirstBytes = std::size_t{1} << 16;
  StoryEncoding encoding = StoryEncoding::kUtf8;
  {
    const std::size_t first = reader.ReadTo(kFirstBytes);
    if (first == 0 && file.size != 0) return reader.End();
    storyfiles::ReadsAsUtf8Pieces utf8;
    utf8.Add(reader.Bytes().substr(0, first));
    if (utf8.Marked() || !utf8.Broken()) {
      if (const int error = reader.End(); error != 0) return error;
      failure = MakeBookScript(reader.Bytes(), options, story);
      return 0;
    }
    encoding = StoryEncoding::kCodePage932;
  }
  failure = MakeScript(
      reader.Bytes(), encoding, [&](std::size_t want) { return reader.ReadTo(want); }, options,
      story);
  if (const int error = reader.End(); error != 0) {
    story = {};
    failure.clear();
    return error;
  }
  return 0;
}

std::string SystemFailure() { return linebreak::LineBreakFailure(); }

std::string OptionsFailure(const BookOptions& options) {
  if (std::string failure = SystemFailure(); !failure.empty()) return failure;
  return ChapterPatterns(options.chapters).Failure();
}

BookStory MakeBookStory(std::string_view bytes, const BookOptions& options) {
  BookStory story;
  story.failure = MakeBookStoryPieces(
      bytes, options,
      [](std::u16string_view lines, std::string& out) { out = utf8::Utf8Of(lines); },
      [&](std::string_view piece) {
        story.text += piece;
        return true;
      });
  story.ok = story.failure.empty();
  return story;
}

}  // namespace book
