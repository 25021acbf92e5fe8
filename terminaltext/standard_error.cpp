#include "terminaltext/standard_error.h"

#include <libintl.h>

#include "terminaltext/terminal_text.h"

namespace terminaltext {
namespace {

// True when TerminalSafeLines gives `text` back as it is; takes no memory.
bool IsSafeAsItStands(std::string_view text) {
  for (;;) {
    const std::size_t end = text.find_first_of("\n\t");
    if (!IsTerminalSafeBytes(text.substr(0, end))) return false;
    if (end == std::string_view::npos) return true;
    text.remove_prefix(end + 1);
  }
}

// The C library's message catalogue, the domain in which strerror finds its translations.
constexpr const char* kLibcDomain = "libc";

}  // namespace

std::string TerminalSafeLines(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (;;) {
    const std::size_t end = text.find_first_of("\n\t");
    out += TerminalSafeBytes(text.substr(0, end));
    if (end == std::string_view::npos) return out;
    out += text[end];
    text.remove_prefix(end + 1);
  }
}

void WriteSafely(std::FILE* to, std::string_view text) {
  if (IsSafeAsItStands(text)) {
    std::fwrite(text.data(), 1, text.size(), to);
  } else {
    const std::string safe = TerminalSafeLines(text);
    std::fwrite(safe.data(), 1, safe.size(), to);
  }
  std::fflush(to);
}

void SayOnStandardError(std::string_view text) { WriteSafely(stderr, text); }

void TakeSystemTextsInUtf8() { bind_textdomain_codeset(kLibcDomain, "UTF-8"); }

}  // namespace terminaltext
