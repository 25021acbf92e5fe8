#include "storyfiles/story_script.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>

#include "scriptfile/codepage932.h"
#include "scriptfile/scriptcodec.h"
#include "storyfiles/system_calls.h"

namespace storyfiles {
namespace {

constexpr bool IsLeadByte(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
constexpr bool IsTrailByte(unsigned char b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }

// What the script holds of a character as written: the character of its code.
char16_t RoundTrip(char16_t ch) { return scriptfile::CharOf(scriptfile::CodeOf(ch)); }

// The one table of each encoding: for every code, the author's character (high half) and the
// script's (low half). Code page 932's single bytes and its lead bytes with a trail byte; UTF-16's
// units, which UTF-8's characters up to U+FFFF are.
struct Tables {
  Tables() {
    for (int b = 0; b < 0x100; ++b)
      single[static_cast<std::size_t>(b)] = Both(scriptfile::CharOf(b));
    for (int lead = 0x80; lead < 0x100; ++lead) {
      for (int trail = 0; trail < 0x100; ++trail) {
        if (!IsLeadByte(static_cast<unsigned char>(lead)) ||
            !IsTrailByte(static_cast<unsigned char>(trail))) {
          continue;
        }
        pairs[PairAt(lead, trail)] = Both(scriptfile::CharOf(lead * 256 + trail));
      }
    }
    for (std::size_t unit = 0; unit < units.size(); ++unit) {
      units[unit] = RoundTrip(static_cast<char16_t>(unit));
    }
  }
  static std::uint32_t Both(char16_t written) {
    return static_cast<std::uint32_t>(written) << 16 | RoundTrip(written);
  }
  static std::size_t PairAt(int lead, int trail) {
    return static_cast<std::size_t>(lead - 0x80) * 0x100 + static_cast<std::size_t>(trail);
  }

  std::array<std::uint32_t, 0x100> single{};
  std::array<std::uint32_t, std::size_t{0x80} * 0x100> pairs{};
  std::array<char16_t, 0x10000> units{};
};

const Tables& TheTables() {
  static const auto tables = std::make_unique<const Tables>();
  return *tables;
}

// The units of the buffer the script is written through, as long as a line's bytes need.
constexpr std::size_t kBufferUnits = std::size_t{1} << 15;

}  // namespace

void StoryTextFormPieces::Add(std::string_view bytes) {
  m_utf8.Add(bytes);
  m_bytes += bytes.size();
  if (!m_cr) m_cr = std::memchr(bytes.data(), '\r', bytes.size()) != nullptr;
}

bool StoryTextFormPieces::Decided() const {
  // Past the first three bytes it is known whether they are the mark.
  return m_cr && m_bytes >= 3 && !m_utf8.Marked() && m_utf8.Malformed();
}

StoryTextForm StoryTextFormPieces::Result() const {
  StoryTextForm form;
  form.marked = m_utf8.Marked();
  form.encoding =
      form.marked || m_utf8.WellFormed() ? StoryEncoding::kUtf8 : StoryEncoding::kCodePage932;
  form.ends = m_cr ? LineEnds::kCrLfOrCr : LineEnds::kLf;
  return form;
}

StoryScriptDecoder::StoryScriptDecoder(const StoryTextForm& form, std::u16string& script,
                                       std::vector<ScriptChange>* changes)
    : m_form(form),
      m_script(script),
      m_changes(changes),
      m_buffer(kBufferUnits),
      m_lineStart(script.size()) {}

// Writes the characters of `bytes` through `decode(p, end, out, changed)`, which decodes the
// character at p (before `end`, the line's end) to out and moves both on, telling `changed` when
// the script holds it otherwise than written; the line ends are taken here, a line at a time.
template <class Decode>
void StoryScriptDecoder::DecodeLines(std::string_view bytes, Decode decode) {
  std::size_t used = 0;  // units of the buffer written, not yet appended
  std::size_t base = m_script.size();
  const auto changed = [&](const char16_t* at, char32_t written) {
    if (m_changes != nullptr) {
      m_changes->push_back(
          {static_cast<std::uint32_t>(base + static_cast<std::size_t>(at - m_buffer.data())),
           written});
    }
    if (written > 0xFFFF) ++m_pairs;
  };
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const unsigned char* const end = p + bytes.size();
  const bool crEnds = m_form.ends == LineEnds::kCrLfOrCr;
  const int mark = crEnds ? int{'\r'} : int{'\n'};
  while (p < end) {
    const auto* const found =
        static_cast<const unsigned char*>(std::memchr(p, mark, static_cast<std::size_t>(end - p)));
    const unsigned char* const lineEnd = found == nullptr ? end : found;
    // Room for the line's characters, never more than its bytes, and its CR LF.
    const std::size_t room = static_cast<std::size_t>(lineEnd - p) + 2;
    if (m_buffer.size() - used < room) {
      m_script.append(m_buffer.data(), used);
      base = m_script.size();
      used = 0;
      if (m_buffer.size() < room) m_buffer.resize(room);
    }
    char16_t* out = m_buffer.data() + used;
    if (p < lineEnd) m_inLine = true;
    while (p < lineEnd) decode(p, lineEnd, out, changed);
    used = static_cast<std::size_t>(out - m_buffer.data());
    if (found == nullptr) break;  // the bytes end inside this line
    p = lineEnd + 1;
    if (crEnds && p < end && *p == '\n') ++p;
    if (base + used - m_lineStart + m_pairs > scriptfile::kLongestLine && m_longLine == 0) {
      m_longLine = m_line;
    }
    m_buffer[used++] = u'\r';
    m_buffer[used++] = u'\n';
    ++m_line;
    m_lineStart = base + used;
    m_pairs = 0;
    m_inLine = false;
  }
  m_script.append(m_buffer.data(), used);
}

void StoryScriptDecoder::Add(std::string_view bytes) {
  if (m_first && m_form.marked) bytes.remove_prefix(std::min<std::size_t>(3, bytes.size()));
  m_first = false;
  const Tables& tables = TheTables();
  if (m_form.encoding == StoryEncoding::kCodePage932) {
    DecodeLines(bytes, [&](const unsigned char*& p, const unsigned char* end, char16_t*& out,
                           const auto& changed) {
      std::uint32_t both;
      if (IsLeadByte(*p) && p + 1 < end && IsTrailByte(p[1])) {
        both = tables.pairs[Tables::PairAt(p[0], p[1])];
        p += 2;
      } else {
        both = tables.single[*p++];
      }
      if ((both >> 16) != (both & 0xFFFF)) changed(out, both >> 16);
      *out++ = static_cast<char16_t>(both);
    });
    return;
  }
  const std::string_view text = bytes;
  const auto* const start = reinterpret_cast<const unsigned char*>(text.data());
  DecodeLines(bytes, [&](const unsigned char*& p, const unsigned char*, char16_t*& out,
                         const auto& changed) {
    char32_t cp = *p;
    if (cp < 0x80) {
      ++p;
    } else if (const std::size_t length =
                   utf8::NextUtf8(text, static_cast<std::size_t>(p - start), cp);
               length == 0) {
      cp = 0xFFFD;  // each byte of a malformed sequence
      ++p;
    } else {
      p += length;
    }
    if (cp > 0xFFFF) {
      changed(out, cp);
      *out++ = scriptfile::CharOf(scriptfile::kUnmappableCode);
      return;
    }
    const char16_t shown = tables.units[cp];
    if (shown != cp) changed(out, cp);
    *out++ = shown;
  });
}

void StoryScriptDecoder::Finish() {
  if (!m_inLine) return;
  // The last line has no line end: it ends where the bytes do, and the script gives it one.
  const std::size_t written = m_script.size() - m_lineStart + m_pairs;
  if (written > scriptfile::kLongestLine && m_longLine == 0) m_longLine = m_line;
  m_script += u"\r\n";
  ++m_line;
  m_lineStart = m_script.size();
  m_pairs = 0;
  m_inLine = false;
}

std::size_t WrittenLine(std::u16string_view line, std::size_t start, const ScriptChange* changes,
                        const ScriptChange* end, std::u16string& written) {
  written.clear();
  std::size_t from = 0;  // in the line: what is not yet copied
  const ScriptChange* change = changes;
  for (; change != end && change->at < start + line.size(); ++change) {
    const std::size_t at = change->at - start;
    written.append(line.substr(from, at - from));
    if (change->written > 0xFFFF) {
      written += static_cast<char16_t>(0xD800 + ((change->written - 0x10000) >> 10));
      written += static_cast<char16_t>(0xDC00 + ((change->written - 0x10000) & 0x3FF));
    } else {
      written += static_cast<char16_t>(change->written);
    }
    from = at + 1;
  }
  written.append(line.substr(from));
  return static_cast<std::size_t>(change - changes);
}

namespace {

// Reads the opened file from its start to its end, handing `take` pieces cut behind a line end
// (or at the end) until it returns false; returns 0 or the errno value that stopped it.
template <class Take>
int ReadPieces(int fd, std::size_t pieceBytes, std::string& buffer, Take take) {
  if (::lseek(fd, 0, SEEK_SET) != 0) return errno;
  buffer.resize(pieceBytes);
  std::size_t held = 0;  // bytes behind the last piece's cut, carried on
  for (;;) {
    if (held == buffer.size()) buffer.resize(buffer.size() * 2);  // one line longer than a piece
    const ssize_t got = Sys().read(fd, buffer.data() + held, buffer.size() - held);
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (got == 0) break;
    held += static_cast<std::size_t>(got);
    // The cut: behind the last LF, or behind a CR that no LF follows; a CR at the very end may
    // be the first half of a CR LF whose LF has not been read yet.
    std::size_t cut = held;
    while (cut > 0) {
      const char byte = buffer[cut - 1];
      if (byte == '\n' || (byte == '\r' && cut < held)) break;
      --cut;
    }
    if (cut == 0) continue;
    if (!take(std::string_view(buffer.data(), cut))) return 0;
    held -= cut;
    std::memmove(buffer.data(), buffer.data() + cut, held);
  }
  if (held > 0) take(std::string_view(buffer.data(), held));
  return 0;
}

}  // namespace

int ReadStoryScript(const std::string& path, StoryScript& story, FileIdentity* identity,
                    std::size_t pieceBytes) {
  story = {};
  OpenedFile file;
  if (const FileResult opened = OpenOrdinaryFile(path, file); !opened) return opened.error;
  if (identity != nullptr) *identity = file.identity;
  std::string buffer;
  int error = 0;
  try {
    StoryTextFormPieces form;
    // A code page 932 text is known as one at its first double-byte character, and its line
    // ends at its first CR: most of it is read once.
    error = ReadPieces(file.fd.get(), pieceBytes, buffer, [&](std::string_view bytes) {
      form.Add(bytes);
      return !form.Decided();
    });
    if (error == 0) {
      story.form = form.Result();
      // Room for the most the file can make, two units a byte (a lone line end becomes CR LF):
      // only what is written is ever touched, so the script takes what it holds and is never
      // copied to grow.
      story.script.reserve(file.size * 2 + 2);
      StoryScriptDecoder decoder(story.form, story.script, &story.changes);
      error = ReadPieces(file.fd.get(), pieceBytes, buffer, [&](std::string_view bytes) {
        decoder.Add(bytes);
        return true;
      });
      decoder.Finish();
      story.longLine = decoder.FirstLineTooLong();
    }
  } catch (const std::bad_alloc&) {
    error = ENOMEM;
  } catch (const std::length_error&) {
    error = ENOMEM;
  }
  if (error == 0) {
    if (const FileResult unchanged = CheckUnchanged(file); !unchanged) error = unchanged.error;
  }
  if (error == 0) error = file.fd.Close();
  if (error != 0) story = {};
  return error;
}

}  // namespace storyfiles
