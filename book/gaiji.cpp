#include "book/gaiji.h"

#include <iconv.h>

#include <array>
#include <cstdint>
#include <string>

#include "utf8/utf8.h"

namespace book {
namespace {

using View = std::u16string_view;
constexpr std::size_t npos = View::npos;

// Half-width or full-width digits as a number, from `at` on; `at` moved past them. -1 when there
// is no digit there.
int ReadNumber(View text, std::size_t& at) {
  int value = -1;
  for (; at < text.size(); ++at) {
    const char16_t ch = text[at];
    int digit = -1;
    if (ch >= u'0' && ch <= u'9') digit = ch - u'0';
    if (ch >= u'０' && ch <= u'９') digit = ch - u'０';
    if (digit < 0 || value > 9999) break;
    value = (value < 0 ? 0 : value * 10) + digit;
  }
  return value;
}

bool IsDash(char16_t ch) { return ch == u'-' || ch == u'－'; }

int HexDigit(char16_t ch) {
  if (ch >= u'0' && ch <= u'9') return ch - u'0';
  if (ch >= u'A' && ch <= u'F') return ch - u'A' + 10;
  if (ch >= u'a' && ch <= u'f') return ch - u'a' + 10;
  return -1;
}

}  // namespace

GaijiReader::GaijiReader() {
  // iconv_open tells its failure by (iconv_t)-1.
  iconv_t converter = iconv_open("UTF-8", "EUC-JISX0213");
  if (reinterpret_cast<std::intptr_t>(converter) != -1) m_iconv = converter;
}

GaijiReader::~GaijiReader() {
  if (m_iconv != nullptr) iconv_close(static_cast<iconv_t>(m_iconv));
}

char32_t GaijiReader::CharacterOf(View note) {
  // 第3水準1-84-77, 第4水準2-12-34, or a bare 1-13-21 behind a comma: plane 1 row r cell c is
  // 0xA0+r 0xA0+c in EUC-JISX0213, plane 2 the same behind 0x8F.
  for (std::size_t start = 0; start < note.size(); ++start) {
    if (note[start] != u'1' && note[start] != u'2') continue;
    if (start > 0 && note[start - 1] != u'準' && note[start - 1] != u'、') continue;
    std::size_t at = start;
    const int plane = ReadNumber(note, at);
    if (at >= note.size() || !IsDash(note[at])) continue;
    ++at;
    const int row = ReadNumber(note, at);
    if (at >= note.size() || !IsDash(note[at])) continue;
    ++at;
    const int cell = ReadNumber(note, at);
    if ((plane != 1 && plane != 2) || row < 1 || row > 94 || cell < 1 || cell > 94) continue;
    if (m_iconv == nullptr) return 0;
    std::array<char, 3> euc{};
    std::size_t length = 0;
    if (plane == 2) euc[length++] = static_cast<char>(0x8F);
    euc[length++] = static_cast<char>(0xA0 + row);
    euc[length++] = static_cast<char>(0xA0 + cell);
    std::array<char, 16> utf8{};
    char* in = euc.data();
    char* out = utf8.data();
    std::size_t inLeft = length;
    std::size_t outLeft = utf8.size();
    const auto converter = static_cast<iconv_t>(m_iconv);
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    const std::size_t done = iconv(converter, &in, &inLeft, &out, &outLeft);
    iconv(converter, nullptr, nullptr, &out, &outLeft);  // a combining sequence held back
    if (done == static_cast<std::size_t>(-1) || inLeft != 0) return 0;
    const std::string_view bytes(utf8.data(), utf8.size() - outLeft);
    char32_t cp = 0;
    // One character only: a cell that gives a base and a combining mark cannot be one title
    // character with a code.
    if (bytes.empty() || utf8::NextUtf8(bytes, 0, cp) != bytes.size()) return 0;
    return cp;
  }
  // U+5F45: four to six hexadecimal digits.
  for (std::size_t plus = note.find(u"U+"); plus != npos; plus = note.find(u"U+", plus + 1)) {
    char32_t cp = 0;
    std::size_t digits = 0;
    for (std::size_t at = plus + 2; at < note.size() && digits < 6; ++at, ++digits) {
      const int digit = HexDigit(note[at]);
      if (digit < 0) break;
      cp = cp * 16 + static_cast<char32_t>(digit);
    }
    if (digits >= 4 && cp <= 0x10FFFF && !utf8::IsSurrogate(cp)) return cp;
  }
  return 0;
}

}  // namespace book
