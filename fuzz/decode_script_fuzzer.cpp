// Any bytes may be handed to the decoder as the text of a .tvn: it must never crash, and it must
// agree with a plain reading of the token rules (split at blanks and line ends, keep what is a
// number from -32768 to 65535, skip the rest).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "scriptfile/codepage932.h"
#include "scriptfile/scriptcodec.h"

namespace {

bool IsSeparator(char ch) { return ch == ' ' || ch == '\r' || ch == '\n'; }

// The code a token stands for, or false when the token adds nothing.
bool CodeOfToken(std::string_view token, std::int32_t& code) {
  const bool negative = !token.empty() && token.front() == '-';
  if (negative) token.remove_prefix(1);
  if (token.empty()) return false;
  for (char ch : token) {
    if (ch < '0' || ch > '9') return false;
  }
  while (token.size() > 1 && token.front() == '0') token.remove_prefix(1);
  if (token.size() > 5) return false;  // beyond 99999, so out of range either way
  std::int32_t value = 0;
  for (char ch : token) value = value * 10 + (ch - '0');
  if (negative) value = -value;
  if (value < -32768 || value > 65535) return false;
  code = value;
  return true;
}

std::u16string ReadTokens(std::string_view encoded) {
  std::u16string text;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= encoded.size(); ++i) {
    if (i < encoded.size() && !IsSeparator(encoded[i])) continue;
    std::int32_t code = 0;
    if (CodeOfToken(encoded.substr(start, i - start), code))
      text.push_back(scriptfile::CharOf(code));
    start = i + 1;
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view encoded(reinterpret_cast<const char*>(data), size);
  const std::u16string decoded = scriptfile::DecodeScript(encoded);
  CHECK(decoded == ReadTokens(encoded));

  // Whatever the decoder gives is text the encoder can write again and read back unchanged, so a
  // story that went through the player once survives being converted again.
  if (decoded.size() <= scriptfile::kMaxEncodeLength) {
    std::string again;
    CHECK(scriptfile::EncodeText(decoded, again));
    CHECK(scriptfile::DecodeScript(again) == decoded);
  }
  return 0;
}
