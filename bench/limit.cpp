// What the machine allows: reading a file's bytes and writing as many bytes as a program makes of
// them, with no work in between. bench/compare shows it beside each row as the row's limit.
//
//   tessivel_limit IN OUT_BYTES -        reads IN, writes OUT_BYTES bytes to standard output
//   tessivel_limit IN OUT_BYTES memory   reads IN, fills OUT_BYTES bytes of fresh memory
//   tessivel_limit IN OUT_BYTES FILE     reads IN, writes OUT_BYTES bytes into a temporary beside
//                                        FILE, fsyncs it and renames it over FILE, as the
//                                        programs write their outputs
//
// Both sides go through one reused buffer of a megabyte, as a streamed program's do.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kPiece = std::size_t{1} << 20;

[[noreturn]] void Fail(const std::string& what) {
  std::perror(what.c_str());
  std::exit(1);
}

void WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) Fail("write");
    data += written;
    size -= static_cast<std::size_t>(written);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: tessivel_limit IN OUT_BYTES -|memory|FILE\n", stderr);
    return 2;
  }
  const std::string destination = argv[3];
  std::size_t remaining = std::strtoull(argv[2], nullptr, 10);
  std::vector<char> piece(kPiece);

  const int in = ::open(argv[1], O_RDONLY | O_CLOEXEC);
  if (in < 0) Fail(argv[1]);
  for (;;) {
    const ssize_t got = ::read(in, piece.data(), piece.size());
    if (got < 0) Fail("read");
    if (got == 0) break;
  }
  ::close(in);

  if (destination == "memory") {
    char* filled = static_cast<char*>(std::malloc(remaining + 1));
    if (filled == nullptr) Fail("malloc");
    std::memset(filled, ' ', remaining);
    // Read back, so that the filling cannot be left out.
    volatile char last = filled[remaining / 2];
    (void)last;
    std::free(filled);
    return 0;
  }
  std::memset(piece.data(), ' ', piece.size());
  const bool toFile = destination != "-";
  const std::string temporary = destination + ".limit.tmp";
  const int out = toFile ? ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)
                         : STDOUT_FILENO;
  if (out < 0) Fail(temporary);
  // A pipe as wide as the programs make theirs (a megabyte), so that its reader's wake-ups are
  // not what the limit measures.
  if (!toFile) (void)::fcntl(out, F_SETPIPE_SZ, 1 << 20);
  while (remaining > 0) {
    const std::size_t size = remaining < kPiece ? remaining : kPiece;
    WriteAll(out, piece.data(), size);
    remaining -= size;
  }
  if (toFile) {
    if (::fsync(out) != 0) Fail("fsync");
    if (::close(out) != 0) Fail("close");
    if (::rename(temporary.c_str(), destination.c_str()) != 0) Fail("rename");
  }
  return 0;
}
