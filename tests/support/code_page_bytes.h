#pragma once
// The code page 932 bytes of a text, character by character through its code: what decoding a
// .tvn into code page 932 must give, written the plain way for tests and fuzz targets to hold
// the fast ways to.

#include <cstdint>
#include <string>
#include <string_view>

#include "scriptfile/codepage932.h"

namespace testsupport {

inline std::string CodePage932BytesOf(std::u16string_view text) {
  std::string bytes;
  for (const char16_t ch : text) {
    const auto code = static_cast<std::uint16_t>(scriptfile::CodeOf(ch));
    if (code >= 0x100) bytes += static_cast<char>(code >> 8);
    bytes += static_cast<char>(code & 0xFF);
  }
  return bytes;
}

}  // namespace testsupport
