// The terminal key reader driven by random bytes, fed in random pieces: the keys do not depend on
// where the reads were cut, a sequence still open is waited for and Flush ends it as one key,
// and Feed returns at most one key a byte. The reader holds nothing of an open sequence, so an
// endless one costs neither time nor memory beyond its bytes once.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "tessivel/play/terminal_keys.h"

namespace {

bool Same(const std::vector<tessivel::KeyPress>& a, const std::vector<tessivel::KeyPress>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].key != b[i].key || a[i].digit != b[i].digit) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::vector<std::uint8_t> cuts = input.ConsumeBytes<std::uint8_t>(32);
  const std::string bytes = input.ConsumeRemainingBytesAsString();

  tessivel::TerminalKeys whole;
  std::vector<tessivel::KeyPress> once = whole.Feed(bytes);
  CHECK(once.size() <= bytes.size());
  const bool waiting = whole.Waiting();
  const std::vector<tessivel::KeyPress> flushed = whole.Flush();
  CHECK(flushed.size() == (waiting ? 1u : 0u));
  CHECK(!whole.Waiting());
  for (const tessivel::KeyPress press : flushed) once.push_back(press);

  tessivel::TerminalKeys pieces;
  std::vector<tessivel::KeyPress> cut;
  std::size_t at = 0;
  for (std::size_t i = 0; at < bytes.size(); ++i) {
    const std::size_t length = i < cuts.size() ? cuts[i] % 9 : bytes.size() - at;
    const std::string piece = bytes.substr(at, length);
    at += piece.size();
    for (const tessivel::KeyPress press : pieces.Feed(piece)) cut.push_back(press);
  }
  CHECK(pieces.Waiting() == waiting);
  for (const tessivel::KeyPress press : pieces.Flush()) cut.push_back(press);
  CHECK(Same(once, cut));
  for (const tessivel::KeyPress press : once) {
    CHECK(press.key != tessivel::Key::kDigit || (press.digit >= 0 && press.digit <= 9));
  }
  return 0;
}
