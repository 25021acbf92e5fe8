/*
 * Converts both ways through two-step tables, where a negative page or row marks a whole block of
 * 256 without mappings.
 */
#include "scriptfile/codepage932.h"

namespace scriptfile {
namespace {
#include "scriptfile/codepage932_tables.inc"
}  // namespace

// CharOf returns the table's default, while the header promises kUndecodableChar.
static_assert(kDefaultChar == kUndecodableChar);

std::int16_t CodeOf(char16_t ch) noexcept {
  const std::int16_t page = kCodePageIndex[ch >> 8];
  return page < 0 ? kUnmappableCode : kCodePages[page][ch & 0xFF];
}

std::int16_t CodeAt(std::u16string_view text, std::size_t& i) noexcept {
  if (IsSurrogatePairAt(text, i)) {
    ++i;
    return kUnmappableCode;
  }
  return CodeOf(text[i]);
}

char16_t CharOf(std::int32_t code) noexcept {
  // Wrapping to 16 bits restores the two bytes: -32096 becomes 0x82A0, lead 0x82, trail 0xA0.
  const auto bytes = static_cast<std::uint16_t>(code);
  if (bytes < 0x100) return kSingleByteChars[bytes];
  const std::int8_t row = kLeadRow[bytes >> 8];
  return row < 0 ? kDefaultChar : kDoubleByteChars[row][bytes & 0xFF];
}

}  // namespace scriptfile
