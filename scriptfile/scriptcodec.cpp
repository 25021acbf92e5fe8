#include "scriptcodec.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "codepage932.h"

namespace scriptfile {
namespace {

constexpr bool IsHighSurrogate(char16_t ch) { return ch >= 0xD800 && ch <= 0xDBFF; }
constexpr bool IsLowSurrogate(char16_t ch) { return ch >= 0xDC00 && ch <= 0xDFFF; }

// Longest token plus its space: "-32768 ".
constexpr std::size_t kMaxTokenLength = 7;

// Writes the token of `code` and its space at `out`; returns the end of what was written.
char* WriteToken(std::int16_t code, char* out) {
  int value = code;
  if (value < 0) {
    *out++ = '-';
    value = -value;
  }
  char digits[5];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0) *out++ = digits[--count];
  *out++ = ' ';
  return out;
}

// The token of every UTF-16 unit with its space, packed into eight bytes: the token's text in
// the first seven, its length in the last. Copying all eight and moving on by the length writes
// a token without working out its digits again.
class TokenTable {
 public:
  TokenTable() {
    for (std::size_t ch = 0; ch < m_tokens.size(); ++ch) {
      char text[8] = {};
      const char* end = WriteToken(CodeOf(static_cast<char16_t>(ch)), text);
      text[7] = static_cast<char>(end - text);
      std::memcpy(&m_tokens[ch], text, sizeof text);
    }
  }
  // Writes the token of `ch` and its space at `out`; eight bytes must be writable there.
  char* Write(char16_t ch, char* out) const {
    const std::uint64_t token = m_tokens[ch];
    std::memcpy(out, &token, sizeof token);
    return out + (token >> 56);
  }

 private:
  std::array<std::uint64_t, 0x10000> m_tokens;
};
static_assert(std::endian::native == std::endian::little, "tokens are packed for little-endian");

const TokenTable& Tokens() {
  static const auto table = std::make_unique<const TokenTable>();
  return *table;
}

// The character of every code taken modulo 65536, as CharOf gives it, in one lookup.
class CharTable {
 public:
  CharTable() {
    for (std::size_t code = 0; code < m_chars.size(); ++code)
      m_chars[code] = CharOf(static_cast<std::int32_t>(code));
  }
  char16_t operator[](std::int32_t code) const { return m_chars[static_cast<std::uint16_t>(code)]; }

 private:
  std::array<char16_t, 0x10000> m_chars;
};

const CharTable& Chars() {
  static const auto table = std::make_unique<const CharTable>();
  return *table;
}

// A token splits at the space that the encoder writes, and also at a line end, which stands
// between tokens only where a file spreads them over several lines.
constexpr bool IsSeparator(char ch) { return ch == ' ' || ch == '\r' || ch == '\n'; }

constexpr bool IsCode(std::int32_t value) { return value >= -32768 && value <= 65535; }

// Reads the token from `at` to `tokenEnd` (no separator in it) and writes its character, if it
// has one, at `out`; returns where the next character goes. Any token at all: the careful way.
char16_t* ReadAnyToken(const char* at, const char* tokenEnd, const CharTable& chars, char16_t* out) {
  constexpr std::int32_t kTooLarge = 1 << 20;  // far outside the codes, and no overflow
  const bool negative = *at == '-';
  if (negative) ++at;
  std::int32_t value = 0;
  std::size_t digits = 0;
  for (; at < tokenEnd && *at >= '0' && *at <= '9'; ++at, ++digits) {
    if (value < kTooLarge) value = value * 10 + (*at - '0');
  }
  // A lone minus sign, or anything but a plain number, adds nothing.
  if (at != tokenEnd || digits == 0) return out;
  if (negative) value = -value;
  if (IsCode(value)) *out++ = chars[value];
  return out;
}

// The number of digits that start the eight bytes of `word` (first byte lowest), 0 to 8.
int LeadingDigits(std::uint64_t word) {
  const std::uint64_t offsets = word - 0x3030303030303030;
  // A byte's top bit ends up set when it is below '0' (it wrapped) or above '9'; a carry can only
  // come out of such a byte, so the lowest flagged byte is the first that is no digit.
  const std::uint64_t notDigit = (offsets | (offsets + 0x7676767676767676)) & 0x8080808080808080;
  return std::countr_zero(notDigit) / 8;
}

// The value of the first `count` (1 to 5) digits of `word`, the digit bytes of a token.
std::int32_t DigitsValue(std::uint64_t word, int count) {
  std::uint64_t digits = (word - 0x3030303030303030) & ((std::uint64_t{1} << (8 * count)) - 1);
  digits <<= 8 * (8 - count);  // as eight digits with leading zeros
  digits = digits * 10 + (digits >> 8);
  digits = (((digits & 0x000000FF000000FF) * (100 + (1000000ULL << 32))) +
            (((digits >> 16) & 0x000000FF000000FF) * (1 + (10000ULL << 32)))) >>
           32;
  return static_cast<std::int32_t>(digits);
}


constexpr std::ptrdiff_t kBlockSize = 64;

// Bit i is set when block[i] is a separator, for the 64 bytes of the block.
std::uint64_t SeparatorsIn(const char* block) {
  std::uint64_t separators = 0;
#if defined(__SSE2__)
  const __m128i space = _mm_set1_epi8(' ');
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  for (int part = 0; part < 4; ++part) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * part));
    const __m128i found = _mm_or_si128(_mm_cmpeq_epi8(bytes, space),
                                       _mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf)));
    separators |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(found))} << (16 * part);
  }
#else
  for (int i = 0; i < kBlockSize; ++i) separators |= std::uint64_t{IsSeparator(block[i])} << i;
#endif
  return separators;
}

// The number of separators in `text`: there is at most one token more than that, and a file
// that spreads its tokens over lines separates them with line ends as well as spaces.
std::size_t CountSeparators(std::string_view text) {
  std::size_t count = 0;
  std::size_t i = 0;
#if defined(__SSE2__)
  // Sixteen byte-wide counters, summed up before any of them can pass 255.
  const __m128i space = _mm_set1_epi8(' ');
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  while (text.size() - i >= 16) {
    __m128i counters = _mm_setzero_si128();
    for (int round = 0; round < 255 && text.size() - i >= 16; ++round, i += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
      const __m128i found = _mm_or_si128(_mm_cmpeq_epi8(bytes, space),
                                         _mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf)));
      counters = _mm_sub_epi8(counters, found);
    }
    const __m128i sums = _mm_sad_epu8(counters, _mm_setzero_si128());
    count += static_cast<std::size_t>(_mm_cvtsi128_si64(sums)) +
             static_cast<std::size_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
  }
#endif
  for (; i < text.size(); ++i) count += IsSeparator(text[i]) ? 1 : 0;
  return count;
}

// Reads the token from `at` to `tokenEnd` (no separator in it; `end` ends the input) and writes
// its character, if it has one, at `out`; returns where the next character goes. The tokens that
// the encoder writes, an optional minus and one to five digits, are read eight bytes at once.
[[gnu::always_inline]] inline char16_t* ReadToken(const char* at, const char* tokenEnd,
                                                   const char* end, const CharTable& chars,
                                                   char16_t* out) {
  const std::ptrdiff_t length = tokenEnd - at;
  if (length == 0) return out;  // two separators in a row
  if (length > 6 || end - at < 9) return ReadAnyToken(at, tokenEnd, chars, out);
  const bool negative = *at == '-';
  const int count = static_cast<int>(length) - (negative ? 1 : 0);
  std::uint64_t word;
  std::memcpy(&word, at + (negative ? 1 : 0), sizeof word);
  if (count < 1 || LeadingDigits(word) < count) return out;  // no plain number
  const std::int32_t value = DigitsValue(word, count);
  const std::int32_t code = negative ? -value : value;
  *out = chars[code];
  return out + (IsCode(code) ? 1 : 0);
}

}  // namespace

bool EncodeText(std::u16string_view text, std::string& out) {
  if (text.size() > kMaxEncodeLength) return false;
  const TokenTable& tokens = Tokens();
  const std::size_t start = out.size();
  out.resize(start + text.size() * kMaxTokenLength + 1);  // one spare byte for the last copy
  char* cursor = out.data() + start;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t ch = text[i];
    if (IsHighSurrogate(ch) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      ++i;  // a character beyond U+FFFF has no code and becomes one "?"
      cursor = WriteToken(kUnmappableCode, cursor);
    } else {
      cursor = tokens.Write(ch, cursor);
    }
  }
  out.resize(static_cast<std::size_t>(cursor - out.data()));
  return true;
}

std::u16string DecodeScript(std::string_view encoded) {
  const CharTable& chars = Chars();
  std::u16string text;
  // A well-formed file has one space per character, so this is the exact size and no more.
  text.resize(CountSeparators(encoded) + 1);
  char16_t* out = text.data();

  const char* const begin = encoded.data();
  const char* const end = begin + encoded.size();
  // Where the token being read began; tokens run from one separator to the next.
  const char* token = begin;
  // Finding the separators a block at a time, apart from reading the tokens between them, lets
  // the processor read many tokens at once instead of waiting on each one's length.
  const char* block = begin;
  for (; end - block >= kBlockSize; block += kBlockSize) {
    for (std::uint64_t separators = SeparatorsIn(block); separators != 0; separators &= separators - 1) {
      const char* const tokenEnd = block + std::countr_zero(separators);
      out = ReadToken(token, tokenEnd, end, chars, out);
      token = tokenEnd + 1;
    }
  }
  for (; block < end; ++block) {
    if (!IsSeparator(*block)) continue;
    out = ReadToken(token, block, end, chars, out);
    token = block + 1;
  }
  if (token < end) out = ReadAnyToken(token, end, chars, out);
  text.resize(static_cast<std::size_t>(out - text.data()));
  return text;
}

}  // namespace scriptfile
