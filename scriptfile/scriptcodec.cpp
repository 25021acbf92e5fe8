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

}  // namespace

std::uint64_t PackedTokenOf(std::int16_t code) {
  char text[8] = {};
  const char* end = WriteToken(code, text);
  text[7] = static_cast<char>(end - text);
  std::uint64_t packed;
  std::memcpy(&packed, text, sizeof text);
  return packed;
}

namespace {

// The token of every UTF-16 unit with its space, packed into eight bytes: the token's text in
// the first seven, its length in the last. Copying all eight and moving on by the length writes
// a token without working out its digits again.
class TokenTable {
 public:
  TokenTable() {
    for (std::size_t ch = 0; ch < m_tokens.size(); ++ch) {
      m_tokens[ch] = PackedTokenOf(CodeOf(static_cast<char16_t>(ch)));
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

  // The character of the token with `key`, or kNotFound for any token that is not in the table.
  static constexpr std::int32_t kNotFound = -1;
  std::int32_t Find(std::uint64_t key) const {
    for (std::size_t slot = SlotOf(key);; slot = (slot + 1) & (kSlots - 1)) {
      const std::uint64_t found = m_keys[slot];
      if (found == key) return m_chars[slot];
      if (found == 0) return kNotFound;  // an empty slot: every key holds its nonzero length
    }
  }

 private:
  static constexpr int kSlotBits = 16;  // 15616 tokens in 65536 slots: few ever share one
  static constexpr std::size_t kSlots = std::size_t{1} << kSlotBits;

  void Add(std::int32_t code) {
    char text[8] = {};
    const auto length = static_cast<std::size_t>(WriteNumber(code, text) - text);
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

constexpr bool IsCode(std::int32_t value) { return value >= -32768 && value <= 65535; }

// Reads the token from `at` to `tokenEnd` (no separator in it) and puts its character, if it
// has one, to `out`. Any token at all: the careful way.
template <class Out>
void ReadAnyToken(const char* at, const char* tokenEnd, Out& out) {
  constexpr std::int32_t kTooLarge = 1 << 20;  // far outside the codes, and no overflow
  const bool negative = *at == '-';
  if (negative) ++at;
  std::int32_t value = 0;
  std::size_t digits = 0;
  for (; at < tokenEnd && *at >= '0' && *at <= '9'; ++at, ++digits) {
    if (value < kTooLarge) value = value * 10 + (*at - '0');
  }
  // A lone minus sign, or anything but a plain number, adds nothing.
  if (at != tokenEnd || digits == 0) return;
  if (negative) value = -value;
  if (IsCode(value)) out.Put(CharOf(value));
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
  for (std::ptrdiff_t part = 0; part < 4; ++part) {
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
// can be read, and puts its character, if it has one, to `out`. The tokens that the encoder
// writes are looked up whole.
template <class Out>
[[gnu::always_inline]] inline void ReadToken(const char* at, const char* tokenEnd,
                                             const TokenLookup& lookup, Out& out) {
  const auto length = static_cast<std::size_t>(tokenEnd - at);
  if (length == 0) return;  // two separators in a row
  if (length <= 6) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    if (const std::int32_t ch = lookup.Find(TokenLookup::KeyOf(word, length));
        ch != TokenLookup::kNotFound) {
      out.Put(static_cast<char16_t>(ch));
      return;
    }
  }
  ReadAnyToken(at, tokenEnd, out);  // leading zeros, a number out of range, a word
}

// Puts each character of `encoded`, in order, to `out`: the whole of the decoding but for where
// the characters go. `out.Put(char16_t)` may write a few bytes beyond the character's own.
template <class Out>
void DecodeTokens(std::string_view encoded, Out& out) {
  const TokenLookup& lookup = Lookup();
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
      ReadToken(token, tokenEnd, lookup, out);
      token = tokenEnd + 1;
    }
  }
  // The last bytes, where eight cannot always be read: the careful way.
  for (; block < end; ++block) {
    if (!IsSeparator(*block)) continue;
    if (block != token) ReadAnyToken(token, block, out);
    token = block + 1;
  }
  if (token < end) ReadAnyToken(token, end, out);
}

// Characters as UTF-16 units.
struct Utf16Out {
  char16_t* at;
  void Put(char16_t ch) { *at++ = ch; }
};

// Characters as bytes through a table of every UTF-16 unit's bytes (at most three, packed in the
// low bytes of a word, their count in the top byte); four bytes are written each time.
class TableOut {
 public:
  TableOut(const std::uint32_t* table, char* at) : m_table(table), m_at(at) {}
  void Put(char16_t ch) {
    const std::uint32_t bytes = m_table[ch];
    std::memcpy(m_at, &bytes, sizeof bytes);
    m_at += bytes >> 24;
  }
  char* at() const { return m_at; }

 private:
  const std::uint32_t* m_table;
  char* m_at;
};

constexpr std::uint32_t Packed(const unsigned char* bytes, std::uint32_t count) {
  std::uint32_t packed = count << 24;
  for (std::uint32_t i = 0; i < count; ++i) packed |= std::uint32_t{bytes[i]} << (8 * i);
  return packed;
}

// The UTF-8 of every UTF-16 unit; a lone surrogate, which no code decodes to, as U+FFFD.
std::unique_ptr<std::uint32_t[]> Utf8Table() {
  auto table = std::make_unique<std::uint32_t[]>(0x10000);
  for (std::uint32_t ch = 0; ch < 0x10000; ++ch) {
    const std::uint32_t cp = ch >= 0xD800 && ch <= 0xDFFF ? 0xFFFD : ch;
    unsigned char bytes[3];
    std::uint32_t count = 0;
    if (cp < 0x80) {
      bytes[count++] = static_cast<unsigned char>(cp);
    } else if (cp < 0x800) {
      bytes[count++] = static_cast<unsigned char>(0xC0 | (cp >> 6));
      bytes[count++] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    } else {
      bytes[count++] = static_cast<unsigned char>(0xE0 | (cp >> 12));
      bytes[count++] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
      bytes[count++] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    }
    table[ch] = Packed(bytes, count);
  }
  return table;
}

// The code page 932 bytes of every UTF-16 unit: the bytes of its code.
std::unique_ptr<std::uint32_t[]> CodePage932Table() {
  auto table = std::make_unique<std::uint32_t[]>(0x10000);
  for (std::uint32_t ch = 0; ch < 0x10000; ++ch) {
    const std::int16_t code = CodeOf(static_cast<char16_t>(ch));
    const auto both = static_cast<std::uint16_t>(code);
    const unsigned char bytes[2] = {static_cast<unsigned char>(both >> 8),
                                    static_cast<unsigned char>(both & 0xFF)};
    table[ch] = code >= 0 ? Packed(bytes + 1, 1) : Packed(bytes, 2);
  }
  return table;
}

// Each table is made on the first decode into its form only.
const std::uint32_t* TableOf(TextForm form) {
  if (form == TextForm::kUtf8) {
    static const auto utf8 = Utf8Table();
    return utf8.get();
  }
  static const auto cp932 = CodePage932Table();
  return cp932.get();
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
  std::u16string text;
  // There is at most one token more than there are separators; a well-formed file has one
  // space per character, so this is its exact size.
  text.resize(CountSeparators(encoded) + 1);
  Utf16Out out{text.data()};
  DecodeTokens(encoded, out);
  text.resize(static_cast<std::size_t>(out.at - text.data()));
  return text;
}

std::size_t DecodedUnitsAtMost(std::size_t encodedBytes) { return encodedBytes / 2 + 1; }

std::size_t DecodedBytesAtMost(std::size_t encodedBytes) { return encodedBytes + 4; }

char16_t* DecodeScriptInto(std::string_view encoded, char16_t* out) {
  Utf16Out to{out};
  DecodeTokens(encoded, to);
  return to.at;
}

char* DecodeScriptInto(std::string_view encoded, TextForm form, char* out) {
  TableOut to(TableOf(form), out);
  DecodeTokens(encoded, to);
  return to.at();
}

std::string CodePage932Bytes(std::u16string_view text) {
  // Two bytes a unit at most, and room for the four that each copy writes.
  std::string bytes(text.size() * 2 + 4, '\0');
  TableOut to(TableOf(TextForm::kCodePage932), bytes.data());
  for (const char16_t ch : text) to.Put(ch);
  bytes.resize(static_cast<std::size_t>(to.at() - bytes.data()));
  return bytes;
}

}  // namespace scriptfile
