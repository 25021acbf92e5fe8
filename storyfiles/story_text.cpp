#include "storyfiles/story_text.h"

#include <algorithm>
#include <array>

#include "scriptfile/codepage932.h"
#include "scriptfile/scriptcodec.h"
#include "terminaltext/terminal_text.h"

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

}  // namespace

LineEnds LineEndsOf(std::u16string_view text) noexcept {
  return text.find(u'\r') == std::u16string_view::npos ? LineEnds::kLf : LineEnds::kCrLfOrCr;
}

LineEnds LineEndsOf(std::string_view bytes) noexcept {
  return bytes.find('\r') == std::string_view::npos ? LineEnds::kLf : LineEnds::kCrLfOrCr;
}

std::u16string_view NextStoryLine(std::u16string_view text, std::size_t& start, LineEnds ends) {
  const char16_t mark = ends == LineEnds::kLf ? u'\n' : u'\r';
  const std::size_t found = text.find(mark, start);
  const std::size_t end = found == std::u16string_view::npos ? text.size() : found;
  const std::u16string_view line = text.substr(start, end - start);
  start = end;
  if (start < text.size()) {
    ++start;  // the CR, or the LF
    if (ends == LineEnds::kCrLfOrCr && start < text.size() && text[start] == u'\n') ++start;
  }
  return line;
}

std::u16string DecodeStoryText(std::string_view bytes) {
  if (StartsWithByteOrderMark(bytes)) return terminaltext::Utf16Of(bytes.substr(3));
  // Valid UTF-8: with a non-ASCII character it is UTF-8, and pure ASCII reads the same either way.
  // Checked before anything is allocated, since a code page 932 file fails at its first
  // double-byte code.
  if (terminaltext::IsWellFormedUtf8(bytes)) {
    std::u16string text = terminaltext::Utf16Of(bytes);
    text.shrink_to_fit();  // Japanese takes three bytes a character: a third of the room is used
    return text;
  }
  return DecodeCodePage932(bytes);
}

bool ReadsAsUtf8(std::string_view bytes) {
  return StartsWithByteOrderMark(bytes) ||
         (HoldsNonAscii(bytes) && terminaltext::IsWellFormedUtf8(bytes));
}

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
