#include "terminaltext/standard_error.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

// What WriteSafely puts in a file of its own.
std::string WrittenSafely(std::string_view text) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), std::fclose);
  terminaltext::WriteSafely(file.get(), text);
  std::rewind(file.get());
  std::string written;
  for (int ch = std::fgetc(file.get()); ch != EOF; ch = std::fgetc(file.get())) {
    written.push_back(static_cast<char>(ch));
  }
  return written;
}

// A message keeps its lines and its tabs; every other control it holds, wherever it came from
// (a file name, an option's value, Qt), is shown and never sent, in every line of it; UTF-8 that
// is not well formed is replaced, so that the message is all UTF-8.
TEST(WriteSafely, KeepsTheLinesAndShowsEveryOtherControl) {
  const struct {
    std::string_view text;
    std::string written;
  } cases[] = {
      {"tessplay: plain\n", "tessplay: plain\n"},
      {"usage\n\n  FILE\tthe story\n", "usage\n\n  FILE\tthe story\n"},
      {"--hide-key \x1b]0;pwned\x07\x1b[2J is not a key\n",
       "--hide-key ^[]0;pwned^G^[[2J is not a key\n"},
      {"first\nsecond \x1b[31m\r\n", "first\nsecond ^[[31m^M\n"},  // in a line after the first
      {"C1 \xc2\x9b[2J, NEL \xc2\x85.\n", "C1 \uFFFD[2J, NEL \uFFFD.\n"},
      {"EUC-JP \xa4\xa2\n", "EUC-JP \uFFFD\uFFFD\n"},
      {"\x7f\x01\n", "^?^A\n"},
      {"読み込めません\n", "読み込めません\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(WrittenSafely(c.text), c.written) << c.text;
}

}  // namespace
