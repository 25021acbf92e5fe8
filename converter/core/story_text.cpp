#include "story_text.h"

#include <array>
#include <cstdint>

#include "codepage932.h"
#include "scriptcodec.h"

namespace storyconvert {
namespace {

constexpr char16_t kReplacementChar = u'\uFFFD';

constexpr bool IsLeadByte(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
constexpr bool IsTrailByte(unsigned char b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }
constexpr bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

bool StartsWithByteOrderMark(std::string_view bytes) {
  return bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF &&
         static_cast<unsigned char>(bytes[1]) == 0xBB &&
         static_cast<unsigned char>(bytes[2]) == 0xBF;
}

// True when `bytes` are well-formed UTF-8; sets `sawNonAscii` when any byte is 80 or above. Checks
// before anything is allocated, since a code page 932 file fails at its first double-byte code.
bool IsWellFormedUtf8(std::string_view bytes, bool& sawNonAscii) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const unsigned char* const end = p + bytes.size();
  sawNonAscii = false;
  while (p < end) {
    if (*p < 0x80) {
      ++p;
      continue;
    }
    sawNonAscii = true;
    const unsigned char b = *p;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
      length = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
      length = 3;
      if (b == 0xE0) low = 0xA0;   // no overlong forms
      if (b == 0xED) high = 0x9F;  // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
      length = 4;
      if (b == 0xF0) low = 0x90;
      if (b == 0xF4) high = 0x8F;  // nothing beyond U+10FFFF
    } else {
      return false;
    }
    if (static_cast<std::size_t>(end - p) < length || p[1] < low || p[1] > high) return false;
    for (std::size_t k = 2; k < length; ++k) {
      if (!IsContinuation(p[k])) return false;
    }
    p += length;
  }
  return true;
}

// Decodes UTF-8 into `out`. A malformed sequence (overlong, surrogate, beyond U+10FFFF,
// truncated) becomes one U+FFFD per byte it spoils when `lenient`, and otherwise stops the
// decoding with false. Sets `sawNonAscii` when any byte is 80 or above.
bool DecodeUtf8(std::string_view bytes, bool lenient, std::u16string& out, bool& sawNonAscii) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const unsigned char* const end = p + bytes.size();
  out.resize(bytes.size());  // never more units than bytes, and trimmed below
  char16_t* o = out.data();
  sawNonAscii = false;
  while (p < end) {
    const unsigned char b = *p;
    if (b < 0x80) {
      *o++ = b;
      ++p;
      continue;
    }
    sawNonAscii = true;
    std::uint32_t cp = 0;
    std::size_t length = 0;
    std::uint32_t min = 0;
    if (b >= 0xC2 && b <= 0xDF) {
      cp = b & 0x1Fu, length = 2, min = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
      cp = b & 0x0Fu, length = 3, min = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
      cp = b & 0x07u, length = 4, min = 0x10000;
    }
    bool valid = length != 0 && static_cast<std::size_t>(end - p) >= length;
    for (std::size_t k = 1; valid && k < length; ++k) {
      if (!IsContinuation(p[k])) {
        valid = false;
      } else {
        cp = (cp << 6) | (p[k] & 0x3Fu);
      }
    }
    if (valid && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) valid = false;
    if (!valid) {
      if (!lenient) return false;
      *o++ = kReplacementChar;
      ++p;
      continue;
    }
    p += length;
    if (cp < 0x10000) {
      *o++ = static_cast<char16_t>(cp);
    } else {
      cp -= 0x10000;
      *o++ = static_cast<char16_t>(0xD800 + (cp >> 10));
      *o++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
  }
  out.resize(static_cast<std::size_t>(o - out.data()));
  return true;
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

}  // namespace

std::u16string DecodeStoryText(std::string_view bytes) {
  std::u16string text;
  bool sawNonAscii = false;
  if (StartsWithByteOrderMark(bytes)) {
    DecodeUtf8(bytes.substr(3), true, text, sawNonAscii);
    return text;
  }
  // Valid UTF-8: with a non-ASCII character it is UTF-8, and pure ASCII reads the same either way.
  if (IsWellFormedUtf8(bytes, sawNonAscii)) {
    DecodeUtf8(bytes, false, text, sawNonAscii);
    text.shrink_to_fit();  // Japanese takes three bytes a character: a third of the room is used
    return text;
  }
  return DecodeCodePage932(bytes);
}

bool ReadsAsUtf8(std::string_view bytes) {
  bool sawNonAscii = false;
  return StartsWithByteOrderMark(bytes) || (IsWellFormedUtf8(bytes, sawNonAscii) && sawNonAscii);
}

std::vector<std::u16string_view> SplitStoryLines(std::u16string_view text) {
  std::vector<std::u16string_view> lines;
  std::size_t start = 0;
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (text[i] != u'\r') continue;
    lines.push_back(text.substr(start, i - start));
    if (i + 1 < n && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  if (start < n) lines.push_back(text.substr(start));
  return lines;
}

EncodedStory EncodeStoryText(std::u16string_view text) {
  constexpr std::u16string_view kLineEnd = u"\r\n";
  EncodedStory story;
  // The most that the story can take: 7 characters a token ("-32448 "), and a line end is never
  // more than the CR LF or CR that it replaces. The pages that stay unused are never touched, and
  // the text is never copied to grow the string.
  story.script.reserve(text.size() * 7 + 6);
  std::size_t number = 0;
  // The lines as SplitStoryLines gives them, taken one by one rather than gathered first.
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t cr = text.find(u'\r', start);
    const std::size_t end = cr == std::u16string_view::npos ? text.size() : cr;
    const std::u16string_view line = text.substr(start, end - start);
    ++number;
    // The line and its CR LF are one EncodeText call; the CR LF is encoded on its own only to
    // spare copying the line, so the length is checked here against the same limit.
    if (line.size() + kLineEnd.size() > scriptfile::kMaxEncodeLength ||
        !scriptfile::EncodeText(line, story.script) ||
        !scriptfile::EncodeText(kLineEnd, story.script)) {
      story.script = {};
      story.longLine = number;
      return story;
    }
    start = end == text.size() ? end : end + 1;
    if (end < text.size() && start < text.size() && text[start] == u'\n') ++start;
  }
  story.ok = true;
  return story;
}

EncodedStory EncodeStory(std::string_view bytes) { return EncodeStoryText(DecodeStoryText(bytes)); }

}  // namespace storyconvert
