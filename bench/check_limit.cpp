// What the machine allows for tessivel check: one linear pass over a code page 932 story text
// that does the least every check must, with nothing kept between lines. bench/compare shows it
// beside check's row.
//
//   tessivel_check_limit FILE.txt
//
// It reads the file a megabyte at a time, decodes each character through one table into both
// the author's text and the script (both kept, in fresh memory as check's script is), finds
// each line's end, its first "::", "??" and ">>" and whether it begins with a label, sums the
// columns of its text as a title's and counts the characters that the code page changes; it
// prints the counts, so that no part of the pass can be left out.

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "scriptfile/codepage932.h"

namespace {

constexpr std::size_t kPiece = std::size_t{1} << 20;

constexpr bool IsLeadByte(unsigned b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
constexpr bool IsTrailByte(unsigned b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }

// Whether `bytes` hold `ch` twice in a row.
bool HoldsPair(const unsigned char* bytes, std::size_t length, int ch) {
  const unsigned char* const end = bytes + length;
  for (const unsigned char* at = bytes; at < end;) {
    at = static_cast<const unsigned char*>(std::memchr(at, ch, static_cast<std::size_t>(end - at)));
    if (at == nullptr) return false;
    if (++at < end && *at == ch) return true;
  }
  return false;
}

// Every code's author's character (high half) and script character (low half), a single byte at
// its own place and a pair at 0x100 + (lead - 0x80) * 0x100 + trail.
struct Table {
  Table() {
    for (int code = 0; code < 0x100; ++code) both[static_cast<std::size_t>(code)] = Both(code);
    for (int lead = 0x80; lead < 0x100; ++lead) {
      for (int trail = 0; trail < 0x100; ++trail) {
        both[0x100 + static_cast<std::size_t>(lead - 0x80) * 0x100 +
             static_cast<std::size_t>(trail)] = Both(lead * 256 + trail);
      }
    }
  }
  static std::uint32_t Both(int code) {
    const char16_t written = scriptfile::CharOf(code);
    return static_cast<std::uint32_t>(written) << 16 |
           scriptfile::CharOf(scriptfile::CodeOf(written));
  }
  std::array<std::uint32_t, 0x100 + 0x80 * 0x100> both{};
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: tessivel_check_limit FILE.txt\n", stderr);
    return 2;
  }
  const int in = ::open(argv[1], O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    std::perror(argv[1]);
    return 1;
  }
  const off_t size = ::lseek(in, 0, SEEK_END);
  ::lseek(in, 0, SEEK_SET);
  const auto table = std::make_unique<const Table>();
  // Both texts in room for the most they can hold; only what is written is touched.
  const auto room = static_cast<std::size_t>(size) * 2 + 2;
  auto* const author = static_cast<char16_t*>(std::malloc(room * sizeof(char16_t)));
  auto* const script = static_cast<char16_t*>(std::malloc(room * sizeof(char16_t)));
  if (author == nullptr || script == nullptr) return 1;
  std::vector<unsigned char> piece(kPiece);
  std::size_t units = 0;
  std::size_t lines = 0, commands = 0, choices = 0, jumps = 0, labels = 0, columns = 0;
  std::size_t changed = 0;
  std::size_t held = 0;  // the start of a line that the last piece cut
  for (bool ended = false; !ended;) {
    if (held == piece.size()) piece.resize(piece.size() * 2);
    const ssize_t got = ::read(in, piece.data() + held, piece.size() - held);
    if (got < 0) return 1;
    ended = got == 0;
    const unsigned char* p = piece.data();
    const unsigned char* const end = p + held + static_cast<std::size_t>(got);
    while (p < end) {
      const auto* cr = static_cast<const unsigned char*>(
          std::memchr(p, '\r', static_cast<std::size_t>(end - p)));
      if (cr == nullptr || cr + 1 == end) {
        if (!ended) break;  // the line goes on in the next piece
        if (cr == nullptr) cr = end;
      }
      const auto length = static_cast<std::size_t>(cr - p);
      // The markers are ASCII below every trail byte: found in the bytes themselves.
      commands += HoldsPair(p, length, ':');
      choices += HoldsPair(p, length, '?');
      jumps += HoldsPair(p, length, '>');
      labels += length > 0 && *p == '[';
      char16_t* s = script + units;
      char16_t* a = author + units;
      for (const unsigned char* q = p; q < cr;) {
        const unsigned b = *q;
        std::uint32_t both;
        if (IsLeadByte(b) && q + 1 < cr && IsTrailByte(q[1])) {
          both = table->both[0x100 + (b - 0x80) * 0x100 + q[1]];
          q += 2;
        } else {
          both = table->both[b];
          ++q;
        }
        const auto ch = static_cast<char16_t>(both);
        changed += (both >> 16) != ch;
        columns += ch >= 0x1100 ? 2 : 1;
        *s++ = ch;
        *a++ = static_cast<char16_t>(both >> 16);
      }
      *s++ = u'\r';
      *s++ = u'\n';
      *a++ = u'\r';
      *a++ = u'\n';
      units = static_cast<std::size_t>(s - script);
      ++lines;
      p = cr == end ? end : cr + 1;
      if (p < end && *p == '\n') ++p;
    }
    held = static_cast<std::size_t>(end - p);
    std::memmove(piece.data(), p, held);
  }
  ::close(in);
  std::printf(
      "%zu units, %zu lines, %zu labels, %zu commands, %zu choices, %zu jumps, "
      "%zu columns, %zu changed\n",
      units, lines, labels, commands, choices, jumps, columns, changed);
  std::free(author);
  std::free(script);
  return 0;
}
