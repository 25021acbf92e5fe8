#include "scriptfile/scriptcodec.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "scriptfile/codepage932.h"

namespace scriptfile {
namespace {

// Longest token plus its space: "-32768 ".
constexpr std::size_t kMaxTokenLength = 7;

// Writes the decimal text of `value` (-32768 to 65535) at `out`; returns the end of it.
char* WriteNumber(std::int32_t value, char* out) {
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
  return out;
}

// Writes the token of `code` and its space at `out`; returns the end of what was written.
char* WriteToken(std::int16_t code, char* out) {
  out = WriteNumber(code, out);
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

// The tokens of the single bytes and of every double-byte code (without their space) and their
// characters, found by the token's bytes alone, so that reading one costs a lookup instead of
// working out its digits. Other tokens, which the encoder never writes, are read digit by digit.
class TokenLookup {
 public:
  TokenLookup() : m_keys(kSlots, 0), m_chars(kSlots, 0) {
    for (std::int32_t code = 0; code <= 0xFF; ++code) Add(code);
    for (std::int32_t lead = 0x81; lead <= 0xFC; ++lead) {
      if (lead == 0xA0) lead = 0xE0;  // the lead bytes of code page 932: 81 to 9F, E0 to FC
      for (std::int32_t trail = 0; trail <= 0xFF; ++trail) Add(lead * 256 + trail - 65536);
    }
  }

  // The key of the token of `length` (1 to 6) bytes that begins the eight bytes of `word`
  // (first byte lowest): its bytes, and its length apart from them, since a token may hold NUL
  // bytes and "6" NUL must not be taken for "6".
  static std::uint64_t KeyOf(std::uint64_t word, std::size_t length) {
    return (word & ((std::uint64_t{1} << (8 * length)) - 1)) | (std::uint64_t{length} << 56);
  }

  // Writes the character of the token with `key` at `out` and returns true; false for any token
  // that is not in the table.
  bool Find(std::uint64_t key, char16_t* out) const {
    for (std::size_t slot = SlotOf(key);; slot = (slot + 1) & (kSlots - 1)) {
      const std::uint64_t found = m_keys[slot];
      if (found == key) {
        *out = m_chars[slot];
        return true;
      }
      if (found == 0) return false;  // an empty slot: every key holds its nonzero length
    }
  }

 private:
  static constexpr int kSlotBits = 16;  // 15616 tokens in 65536 slots: few ever share one
  static constexpr std::size_t kSlots = std::size_t{1} << kSlotBits;

  void Add(std::int32_t code) {
    char text[8] = {};
    const std::size_t length = static_cast<std::size_t>(WriteNumber(code, text) - text);
    std::uint64_t word;
    std::memcpy(&word, text, sizeof word);
    const std::uint64_t key = KeyOf(word, length);
    std::size_t slot = SlotOf(key);
    while (m_keys[slot] != 0) slot = (slot + 1) & (kSlots - 1);
    m_keys[slot] = key;
    m_chars[slot] = CharOf(code);
  }

  static std::size_t SlotOf(std::uint64_t key) {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15) >> (64 - kSlotBits));
  }

  std::vector<std::uint64_t> m_keys;
  std::vector<char16_t> m_chars;
};

const TokenLookup& Lookup() {
  static const TokenLookup lookup;
  return lookup;
}

// A token splits at the space that the encoder writes, and also at a line end, which stands
// between tokens only where a file spreads them over several lines.
constexpr bool IsSeparator(char ch) { return ch == ' ' || ch == '\r' || ch == '\n'; }

constexpr bool IsCode(std::int32_t value) { return value >= -32768 && value <= 65535; }

// Reads the token from `at` to `tokenEnd` (no separator in it) and writes its character, if it
// has one, at `out`; returns where the next character goes. Any token at all: the careful way.
char16_t* ReadAnyToken(const char* at, const char* tokenEnd, char16_t* out) {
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
  if (IsCode(value)) *out++ = CharOf(value);
  return out;
}

constexpr std::ptrdiff_t kBlockSize = 64;

#if defined(__SSE2__)
// 0xFF in each byte of the 16 at `at` that is a separator, 0 in the others.
inline __m128i SeparatorBytes(const char* at) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  return _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')),
                      _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')),
                                   _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'))));
}
#endif

// Bit i is set when block[i] is a separator, for the 64 bytes of the block.
std::uint64_t SeparatorsIn(const char* block) {
  std::uint64_t separators = 0;
#if defined(__SSE2__)
  for (int part = 0; part < 4; ++part) {
    const auto found =
        static_cast<std::uint16_t>(_mm_movemask_epi8(SeparatorBytes(block + 16 * part)));
    separators |= std::uint64_t{found} << (16 * part);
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
  while (text.size() - i >= 16) {
    __m128i counters = _mm_setzero_si128();
    for (int round = 0; round < 255 && text.size() - i >= 16; ++round, i += 16) {
      counters = _mm_sub_epi8(counters, SeparatorBytes(text.data() + i));
    }
    const __m128i sums = _mm_sad_epu8(counters, _mm_setzero_si128());
    count += static_cast<std::size_t>(_mm_cvtsi128_si64(sums)) +
             static_cast<std::size_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
  }
#endif
  for (; i < text.size(); ++i) count += IsSeparator(text[i]) ? 1 : 0;
  return count;
}

// Reads the token from `at` to `tokenEnd` (no separator in it), behind whose start eight bytes
// can be read, and writes its character, if it has one, at `out`; returns where the next
// character goes. The tokens that the encoder writes are looked up whole.
[[gnu::always_inline]] inline char16_t* ReadToken(const char* at, const char* tokenEnd,
                                                  const TokenLookup& lookup, char16_t* out) {
  const auto length = static_cast<std::size_t>(tokenEnd - at);
  if (length == 0) return out;  // two separators in a row
  if (length <= 6) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    if (lookup.Find(TokenLookup::KeyOf(word, length), out)) return out + 1;
  }
  return ReadAnyToken(at, tokenEnd, out);  // leading zeros, a number out of range, a word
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
    if (IsSurrogatePairAt(text, i)) {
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
  const TokenLookup& lookup = Lookup();
  std::u16string text;
  // There is at most one token more than there are separators; a well-formed file has one
  // space per character, so this is its exact size.
  text.resize(CountSeparators(encoded) + 1);
  char16_t* out = text.data();

  const char* const begin = encoded.data();
  const char* const end = begin + encoded.size();
  // Where the token being read began; tokens run from one separator to the next.
  const char* token = begin;
  // Finding the separators a block at a time, apart from reading the tokens between them, lets
  // the processor read many tokens at once instead of waiting on each one's length. A token that
  // ends in a block starts at most six bytes before its separator, so with one block to spare
  // eight bytes can be read at its start.
  const char* block = begin;
  for (; end - block >= 2 * kBlockSize; block += kBlockSize) {
    for (std::uint64_t separators = SeparatorsIn(block); separators != 0;
         separators &= separators - 1) {
      const char* const tokenEnd = block + std::countr_zero(separators);
      out = ReadToken(token, tokenEnd, lookup, out);
      token = tokenEnd + 1;
    }
  }
  // The last bytes, where eight cannot always be read: the careful way.
  for (; block < end; ++block) {
    if (!IsSeparator(*block)) continue;
    if (block != token) out = ReadAnyToken(token, block, out);
    token = block + 1;
  }
  if (token < end) out = ReadAnyToken(token, end, out);
  text.resize(static_cast<std::size_t>(out - text.data()));
  return text;
}

}  // namespace scriptfile
