#include "command_line.h"

namespace player {
namespace {

std::string Hex(unsigned value, int digits) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kDigits[(value >> shift) & 0xF];
  return out;
}

// An argument as it may be printed to a terminal: control characters (C0, DEL, and the C1
// range that terminals also obey) and bytes that are no UTF-8 are written as escapes, so that
// an argument cannot retitle, clear or recolour the reader's terminal.
std::string ForTerminal(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7F) {
      out += "\\x" + Hex(byte, 2);
      ++i;
      continue;
    }
    const std::size_t length = byte < 0x80                   ? 1
                               : byte >= 0xC2 && byte < 0xE0 ? 2
                               : byte >= 0xE0 && byte < 0xF0 ? 3
                               : byte >= 0xF0 && byte < 0xF5 ? 4
                                                             : 0;
    bool valid = length != 0 && i + length <= text.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
      valid = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
    }
    if (!valid) {
      out += "\\x" + Hex(byte, 2);
      ++i;
      continue;
    }
    if (length == 2 && byte == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
      out += "\\u00" + Hex(static_cast<unsigned char>(text[i + 1]), 2);
    } else {
      out.append(text.substr(i, length));
    }
    i += length;
  }
  return out;
}

CommandLine Failure(std::string error) {
  CommandLine result;
  result.action = CommandLine::Action::kError;
  result.error = std::move(error);
  return result;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine result;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool isOption = !optionsEnded && arg.size() > 1 && arg[0] == '-';
    if (!isOption) {
      if (result.file) return Failure("more than one story file given");
      result.file = arg;
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--help" || arg == "-h") {
      result.action = CommandLine::Action::kHelp;
      return result;
    } else if (arg == "--version") {
      result.action = CommandLine::Action::kVersion;
      return result;
    } else if (arg == "--decoy") {
      if (i + 1 == args.size()) return Failure("--decoy needs a title");
      result.decoy = args[++i];
    } else if (arg.starts_with("--decoy=")) {
      result.decoy = arg.substr(8);
    } else {
      return Failure("unknown option " + ForTerminal(arg));
    }
  }
  return result;
}

std::string HelpText() {
  return "Usage: tessplay [--decoy TITLE] [FILE]\n"
         "Reads a Tessivel story (.tvn) one line at a time in the window's title bar.\n"
         "\n"
         "  FILE            open this story at start instead of asking for one\n"
         "  --decoy TITLE   show TITLE as the window's title while it is minimised\n"
         "  -h, --help      show this help and end\n"
         "      --version   show the version and end\n"
         "\n"
         "Keys: Down shows the next line (or asks for a story), 1 to 5 answer a choice,\n"
         "Space minimises the window. Menus: Alt+F (open, exit), Alt+H (version).\n";
}

std::string VersionText() { return "tessplay (Tessivel) " TESSIVEL_VERSION "\n"; }

}  // namespace player
