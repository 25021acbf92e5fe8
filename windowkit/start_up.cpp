#include "windowkit/start_up.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace windowkit {

int PrintAndEnd(const char* program, const std::string& text) {
  if (std::fputs(text.c_str(), stdout) != EOF && std::fflush(stdout) == 0) return 0;
  std::fprintf(stderr, "%s: standard output: cannot write: %s\n", program, std::strerror(errno));
  return 1;
}

}  // namespace windowkit
