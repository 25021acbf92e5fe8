// A text encoded and decoded again comes back character for character wherever each character has
// a code, and otherwise as the code page's own stand-in: the decoder must read exactly what the
// encoder writes, with or without the line end that the reading step appends.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "scriptfile/codepage932.h"
#include "scriptfile/scriptcodec.h"

namespace {

bool IsHighSurrogate(char16_t ch) { return ch >= 0xD800 && ch <= 0xDBFF; }
bool IsLowSurrogate(char16_t ch) { return ch >= 0xDC00 && ch <= 0xDFFF; }

// The text the fuzzer's bytes stand for: pairs of bytes as UTF-16 units. When the first byte is
// 1 modulo 16, the units are repeated up to a length around the line limit, so the limit is
// crossed now and then without slowing every run down.
std::u16string TextOf(const std::uint8_t* data, std::size_t size) {
  std::u16string text;
  if (size < 2) return text;
  const bool nearLimit = data[0] % 16 == 1;
  const std::size_t stretch = scriptfile::kMaxEncodeLength - 7 + data[1] % 16;
  for (std::size_t i = 2; i + 1 < size; i += 2) {
    text.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8));
  }
  if (nearLimit && !text.empty()) {
    const std::size_t units = text.size();
    while (text.size() < stretch) text.push_back(text[text.size() % units]);
    text.resize(stretch);
  }
  return text;
}

// A token as the encoder must write it: "0", or digits without a leading zero, after an optional
// minus sign; and it must stand for `code`.
bool IsTokenOf(std::string_view token, std::int16_t code) {
  if (token.empty()) return false;
  const bool negative = token.front() == '-';
  if (negative) token.remove_prefix(1);
  if (token.empty() || token.size() > 5 || (token.front() == '0' && token.size() > 1)) return false;
  std::int32_t value = 0;
  for (char ch : token) {
    if (ch < '0' || ch > '9') return false;
    value = value * 10 + (ch - '0');
  }
  if (negative && value == 0) return false;
  return (negative ? -value : value) == code;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::u16string text = TextOf(data, size);
  const std::string before = "65 ";  // what an earlier line left in the output
  std::string out = before;
  const bool encoded = scriptfile::EncodeText(text, out);

  if (text.size() > scriptfile::kMaxEncodeLength) {
    CHECK(!encoded && out == before);  // refused whole, nothing appended
    return 0;
  }
  CHECK(encoded && out.compare(0, before.size(), before) == 0);
  const std::string_view tokens = std::string_view(out).substr(before.size());

  // Each character (a surrogate pair counts as one, with no code) gives its token and one space.
  std::u16string expected;
  std::size_t at = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::int16_t code = scriptfile::CodeOf(text[i]);
    if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      code = scriptfile::kUnmappableCode;
      ++i;
    }
    const std::size_t space = tokens.find(' ', at);
    CHECK(space != std::string_view::npos && IsTokenOf(tokens.substr(at, space - at), code));
    at = space + 1;
    expected.push_back(scriptfile::CharOf(code));
  }
  CHECK(at == tokens.size());

  CHECK(scriptfile::DecodeScript(tokens) == expected);
  CHECK(scriptfile::DecodeScript(std::string(tokens) + "\r\n") == expected);

  // The round trip proper: where every character has a code, the text itself comes back.
  bool allHaveCodes = true;
  for (char16_t ch : text) {
    const std::int16_t code = scriptfile::CodeOf(ch);
    if (scriptfile::CharOf(code) != ch) allHaveCodes = false;
  }
  if (allHaveCodes) CHECK(expected == text);
  return 0;
}
