#include "utf8/utf8.h"

namespace utf8 {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Writes the UTF-8 of `cp`, one to four bytes, at `o` and returns the end of what it wrote.
char* WriteUtf8(char32_t cp, char* o) {
  if (cp < 0x80) {
    *o++ = static_cast<char>(cp);
  } else if (cp < 0x800) {
    *o++ = static_cast<char>(0xC0 | (cp >> 6));
    *o++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    *o++ = static_cast<char>(0xE0 | (cp >> 12));
    *o++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *o++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    *o++ = static_cast<char>(0xF0 | (cp >> 18));
    *o++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    *o++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *o++ = static_cast<char>(0x80 | (cp & 0x3F));
  }
  return o;
}

}  // namespace

std::size_t NextUtf8(std::string_view bytes, std::size_t at, char32_t& cp) {
  const auto b = static_cast<unsigned char>(bytes[at]);
  const std::size_t length = b < 0x80                   ? 1
                             : (b >= 0xC2 && b <= 0xDF) ? 2
                             : (b >= 0xE0 && b <= 0xEF) ? 3
                             : (b >= 0xF0 && b <= 0xF4) ? 4
                                                        : 0;
  if (length == 0 || bytes.size() - at < length) return 0;
  constexpr unsigned char kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  cp = b & kLeadBits[length];
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(bytes[at + k]);
    if ((next & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (next & 0x3Fu);
  }
  constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kLeast[length] || cp > 0x10FFFF || IsSurrogate(cp)) return 0;
  return length;
}

char32_t NextCodePoint(std::u16string_view text, std::size_t& i) {
  const char16_t ch = text[i++];
  if (ch >= 0xD800 && ch <= 0xDBFF && i < text.size() && text[i] >= 0xDC00 && text[i] <= 0xDFFF) {
    return 0x10000 + ((static_cast<char32_t>(ch) - 0xD800) << 10) +
           (static_cast<char32_t>(text[i++]) - 0xDC00);
  }
  return ch;
}

void AppendUtf8(char32_t cp, std::string& out) {
  char bytes[4];
  out.append(bytes, WriteUtf8(cp, bytes));
}

std::u16string Utf16Of(std::string_view bytes) {
  // Never more units than bytes: written through a pointer into room for that many and trimmed,
  // so a novel's text is decoded in one pass.
  std::u16string out(bytes.size(), u'\0');
  char16_t* o = out.data();
  for (std::size_t at = 0; at < bytes.size();) {
    char32_t cp = 0;
    const std::size_t length = NextUtf8(bytes, at, cp);
    if (length == 0) {
      *o++ = static_cast<char16_t>(kReplacement);
      ++at;
      continue;
    }
    at += length;
    if (cp < 0x10000) {
      *o++ = static_cast<char16_t>(cp);
    } else {
      *o++ = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      *o++ = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    }
  }
  out.resize(static_cast<std::size_t>(o - out.data()));
  return out;
}

bool IsWellFormedUtf8(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    char32_t cp = 0;
    const std::size_t length = NextUtf8(bytes, at, cp);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

void Utf8Pieces::Add(std::string_view bytes) {
  if (!m_wellFormed) return;
  const auto goesOn = [](char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; };
  // The bytes that finish the character the last piece ended in (more than four finish none).
  std::size_t finishing = 0;
  while (finishing < bytes.size() && finishing < 4 && goesOn(bytes[finishing])) ++finishing;
  m_pending.append(bytes.substr(0, finishing));
  bytes.remove_prefix(finishing);
  if (bytes.empty()) {
    m_wellFormed = m_pending.size() <= 4;
    return;
  }
  // That character is now whole; the rest is checked where it stands, up to the piece's last
  // character, which may go on in the next piece.
  std::size_t last = bytes.size();
  while (last > 0 && goesOn(bytes[last - 1])) --last;
  if (last > 0) --last;
  m_wellFormed = IsWellFormedUtf8(m_pending) && bytes.size() - last <= 4 &&
                 IsWellFormedUtf8(bytes.substr(0, last));
  m_pending.assign(bytes.substr(last));
}

std::string Utf8Of(std::u16string_view text) {
  // At most three bytes a unit, written through a pointer and with no list of code points in
  // between: a novel's text is converted in one pass, without memory twice its size.
  std::string out(text.size() * 3, '\0');
  char* o = out.data();
  for (std::size_t i = 0; i < text.size();) {
    const char32_t cp = NextCodePoint(text, i);
    o = WriteUtf8(IsSurrogate(cp) ? kReplacement : cp, o);
  }
  out.resize(static_cast<std::size_t>(o - out.data()));
  return out;
}

}  // namespace utf8
