// The player reads a .tvn a piece at a time, and the pieces may split a file anywhere, a CR LF
// included: the lines it gives must not depend on where the pieces end. Each line ends at CR LF or
// at a lone CR and comes out followed by CR LF; a failed read keeps only the lines that ended.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "storyfiles/script_lines.h"

namespace {

// The lines of `bytes` each followed by CR LF; with `keepUnended`, a last line without its own
// line end too.
std::string JoinedLines(std::string_view bytes, bool keepUnended) {
  std::string joined;
  std::string line;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r') {
      joined += line + "\r\n";
      line.clear();
      if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else {
      line.push_back(bytes[i]);
    }
  }
  if (keepUnended && !line.empty()) joined += line + "\r\n";
  return joined;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  std::vector<std::size_t> cuts;
  const auto pieces = input.ConsumeIntegralInRange<std::size_t>(0, 16);
  for (std::size_t i = 0; i < pieces; ++i)
    cuts.push_back(input.ConsumeIntegralInRange<std::size_t>(0, 64));
  const bool failsMidway = input.ConsumeBool();
  const std::string bytes = input.ConsumeRemainingBytesAsString();
  const std::string before = "65 \r\n";  // what an earlier read left in the result

  std::string out = before;
  storyfiles::LineJoiner joiner(out);
  std::string_view rest = bytes;
  for (std::size_t cut : cuts) {
    const std::size_t length = cut < rest.size() ? cut : rest.size();
    joiner.Append(rest.substr(0, length));
    rest.remove_prefix(length);
  }
  const std::string_view readSoFar = std::string_view(bytes).substr(0, bytes.size() - rest.size());
  if (failsMidway) {
    joiner.DropUnfinishedLine();
    CHECK(out == before + JoinedLines(readSoFar, false));
    return 0;
  }
  joiner.Append(rest);
  joiner.Finish();
  CHECK(out == before + JoinedLines(bytes, true));
  return 0;
}
