#include "storyfiles/story_text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>

#include "scriptfile/codepage932.h"
#include "scriptfile/scriptcodec.h"
#include "utf8/utf8.h"

namespace storyfiles {
namespace {

constexpr bool IsLeadByte(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
constexpr bool IsTrailByte(unsigned char b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }

bool StartsWithByteOrderMark(std::string_view bytes) {
  return bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF &&
         static_cast<unsigned char>(bytes[1]) == 0xBB &&
         static_cast<unsigned char>(bytes[2]) == 0xBF;
}

bool HoldsNonAscii(std::string_view bytes) {
  return std::any_of(bytes.begin(), bytes.end(),
                     [](char b) { return static_cast<unsigned char>(b) >= 0x80; });
}

std::u16string DecodeCodePage932(std::string_view bytes) {
  static const std::array<char16_t, 256> singleByte = [] {
    std::array<char16_t, 256> table{};
    for (int b = 0; b < 256; ++b) table[static_cast<std::size_t>(b)] = scriptfile::CharOf(b);
    return table;
  }();
  const auto* const begin = reinterpret_cast<const unsigned char*>(bytes.data());
  const unsigned char* const end = begin + bytes.size();
  // Counted first, so that a large story's text takes no more memory than it needs.
  std::size_t units = 0;
  for (const unsigned char* p = begin; p < end; ++units) {
    p += IsLeadByte(*p) && p + 1 < end && IsTrailByte(p[1]) ? 2 : 1;
  }
  std::u16string out;
  out.resize(units);
  char16_t* o = out.data();
  for (const unsigned char* p = begin; p < end;) {
    const unsigned char b = *p++;
    if (IsLeadByte(b) && p < end && IsTrailByte(*p)) {
      *o++ = scriptfile::CharOf(b * 256 + *p++);
    } else {
      *o++ = singleByte[b];
    }
  }
  return out;
}

// The character of every code page 932 code: its single bytes, then its double-byte codes from
// lead byte 0x80 on, so that decoding a character is one lookup.
class CodePage932Chars {
 public:
  CodePage932Chars() {
    for (int code = 0; code < 0x100; ++code)
      m_chars[static_cast<std::size_t>(code)] = scriptfile::CharOf(code);
    for (int code = 0x8000; code < 0x10000; ++code) {
      m_chars[static_cast<std::size_t>(code - 0x7F00)] = scriptfile::CharOf(code);
    }
  }
  char16_t OfByte(unsigned char b) const { return m_chars[b]; }
  char16_t OfPair(unsigned char lead, unsigned char trail) const {
    return m_chars[(static_cast<std::size_t>(lead) << 8) + trail - 0x7F00];
  }

 private:
  std::array<char16_t, 0x100 + 0x8000> m_chars{};
};

}  // namespace

LineEnds LineEndsOf(std::u16string_view text) noexcept {
  return text.find(u'\r') == std::u16string_view::npos ? LineEnds::kLf : LineEnds::kCrLfOrCr;
}

LineEnds LineEndsOf(std::string_view bytes) noexcept {
  return bytes.find('\r') == std::string_view::npos ? LineEnds::kLf : LineEnds::kCrLfOrCr;
}

namespace {

template <class Char>
std::basic_string_view<Char> NextLine(std::basic_string_view<Char> text, std::size_t& start,
                                      LineEnds ends) {
  const Char mark = ends == LineEnds::kLf ? Char('\n') : Char('\r');
  const std::size_t found = text.find(mark, start);
  const std::size_t end = found == std::basic_string_view<Char>::npos ? text.size() : found;
  const std::basic_string_view<Char> line = text.substr(start, end - start);
  start = end;
  if (start < text.size()) {
    ++start;  // the CR, or the LF
    if (ends == LineEnds::kCrLfOrCr && start < text.size() && text[start] == Char('\n')) ++start;
  }
  return line;
}

// The tokens of code page 932: of every single byte, and of every lead byte with a trail byte,
// each as the character the byte or the pair reads as encodes.
class CodePage932Tokens {
 public:
  CodePage932Tokens() {
    for (int b = 0; b < 0x100; ++b) m_single[static_cast<std::size_t>(b)] = TokenOfChar(b);
    for (int lead = 0x80; lead < 0x100; ++lead) {
      for (int trail = 0; trail < 0x100; ++trail) {
        if (IsLeadByte(static_cast<unsigned char>(lead)) &&
            IsTrailByte(static_cast<unsigned char>(trail))) {
          m_pairs[PairAt(lead, trail)] = TokenOfChar(lead * 256 + trail);
        }
      }
    }
  }

  // Writes the tokens of `line` at `out`, which has room for seven bytes a byte of the line and
  // eight more; returns the end of what was written.
  char* Write(std::string_view line, char* out) const {
    const auto* p = reinterpret_cast<const unsigned char*>(line.data());
    const unsigned char* const end = p + line.size();
    while (p < end) {
      std::uint64_t token;
      if (IsLeadByte(*p) && p + 1 < end && IsTrailByte(p[1])) {
        token = m_pairs[PairAt(p[0], p[1])];
        p += 2;
      } else {
        token = m_single[*p++];
      }
      std::memcpy(out, &token, sizeof token);
      out += token >> 56;
    }
    return out;
  }

 private:
  static std::uint64_t TokenOfChar(int code) {
    return scriptfile::PackedTokenOf(scriptfile::CodeOf(scriptfile::CharOf(code)));
  }

  // The place in m_pairs of a lead byte (0x80 or above) and the byte after it.
  static std::size_t PairAt(int lead, int trail) {
    return static_cast<std::size_t>(lead - 0x80) * 0x100 + static_cast<std::size_t>(trail);
  }

  std::array<std::uint64_t, 0x100> m_single{};
  std::array<std::uint64_t, std::size_t{0x80} * 0x100> m_pairs{};
};

}  // namespace

std::u16string_view NextStoryLine(std::u16string_view text, std::size_t& start, LineEnds ends) {
  return NextLine(text, start, ends);
}

std::string_view NextStoryLine(std::string_view bytes, std::size_t& start, LineEnds ends) {
  return NextLine(bytes, start, ends);
}

void EncodeCodePage932Line(std::string_view line, std::string& out) {
  static const auto tokens = std::make_unique<const CodePage932Tokens>();
  const std::size_t start = out.size();
  out.resize(start + line.size() * 7 + 8);
  char* const end = tokens->Write(line, out.data() + start);
  out.resize(static_cast<std::size_t>(end - out.data()));
  [[maybe_unused]] const bool ended = scriptfile::EncodeText(u"\r\n", out);
}

std::u16string DecodeStoryText(std::string_view bytes) {
  if (StartsWithByteOrderMark(bytes)) return utf8::Utf16Of(bytes.substr(3));
  // Valid UTF-8: with a non-ASCII character it is UTF-8, and pure ASCII reads the same either way.
  // Checked before anything is allocated, since a code page 932 file fails at its first
  // double-byte code.
  if (utf8::IsWellFormedUtf8(bytes)) {
    std::u16string text = utf8::Utf16Of(bytes);
    text.shrink_to_fit();  // Japanese takes three bytes a character: a third of the room is used
    return text;
  }
  return DecodeCodePage932(bytes);
}

std::u16string DecodeStoryBytes(std::string_view bytes, StoryEncoding encoding) {
  return encoding == StoryEncoding::kUtf8 ? utf8::Utf16Of(bytes) : DecodeCodePage932(bytes);
}

void DecodeStoryBytes(std::string_view bytes, StoryEncoding encoding, std::u16string& text) {
  if (encoding == StoryEncoding::kUtf8) {
    text = utf8::Utf16Of(bytes);
    return;
  }
  static const auto chars = std::make_unique<const CodePage932Chars>();
  // A character is one byte at least.
  text.resize(bytes.size());
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const unsigned char* const end = p + bytes.size();
  char16_t* o = text.data();
  while (p < end) {
    const unsigned char b = *p++;
    if (IsLeadByte(b) && p < end && IsTrailByte(*p)) {
      *o++ = chars->OfPair(b, *p++);
    } else {
      *o++ = chars->OfByte(b);
    }
  }
  text.resize(static_cast<std::size_t>(o - text.data()));
}

bool ReadsAsUtf8(std::string_view bytes) {
  return StartsWithByteOrderMark(bytes) || (HoldsNonAscii(bytes) && utf8::IsWellFormedUtf8(bytes));
}

void ReadsAsUtf8Pieces::Add(std::string_view bytes) {
  constexpr std::size_t kMarkBytes = 3;
  if (m_head.size() < kMarkBytes) m_head.append(bytes.substr(0, kMarkBytes - m_head.size()));
  if (!m_nonAscii) m_nonAscii = HoldsNonAscii(bytes);
  m_utf8.Add(bytes);
}

bool ReadsAsUtf8Pieces::Result() const { return Marked() || (m_nonAscii && WellFormed()); }

bool ReadsAsUtf8Pieces::Marked() const { return StartsWithByteOrderMark(m_head); }

std::vector<std::u16string_view> SplitStoryLines(std::u16string_view text) {
  std::vector<std::u16string_view> lines;
  const LineEnds ends = LineEndsOf(text);
  for (std::size_t start = 0; start < text.size();) {
    lines.push_back(NextStoryLine(text, start, ends));
  }
  return lines;
}

EncodedStory EncodeStoryText(std::u16string_view text) {
  constexpr std::u16string_view kLineEnd = u"\r\n";
  EncodedStory story;
  // The most that the story can take: 7 characters a token ("-32448 "), and a line end is never
  // more than the CR LF or CR that it replaces. The pages that stay unused are never touched, and
  // the text is never copied to grow the string.
  story.script.reserve(text.size() * 7 + 6);
  const LineEnds ends = LineEndsOf(text);
  std::size_t number = 0;
  // The lines as SplitStoryLines gives them, taken one by one rather than gathered first.
  for (std::size_t start = 0; start < text.size();) {
    const std::u16string_view line = NextStoryLine(text, start, ends);
    ++number;
    // A line and its CR LF are what one EncodeText call takes; the CR LF is encoded on its own
    // only to spare copying the line, so the line is held to kLongestLine here.
    if (line.size() > scriptfile::kLongestLine || !scriptfile::EncodeText(line, story.script) ||
        !scriptfile::EncodeText(kLineEnd, story.script)) {
      story.script = {};
      story.longLine = number;
      return story;
    }
  }
  story.ok = true;
  return story;
}

EncodedStory EncodeStory(std::string_view bytes) { return EncodeStoryText(DecodeStoryText(bytes)); }

}  // namespace storyfiles
