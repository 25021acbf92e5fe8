#include "player/core/command_line.h"

#include "terminaltext/terminal_text.h"

namespace player {
namespace {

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
      return Failure("unknown option " + terminaltext::TerminalSafeBytes(arg));
    }
  }
  return result;
}

std::string HelpText() {
  return "Usage: tessplay [--decoy TITLE] [FILE]\n"
         "Reads a Tessivel story (.tvn) one line at a time in the window's title bar.\n"
         "\n"
         "  FILE            open this story at start instead of asking for one; a story\n"
         "                  text (FILE.txt) opens as tessconv would convert it, with no\n"
         "                  .tvn written, and why it does not goes to standard error\n"
         "  --decoy TITLE   show TITLE as the window's title while it is minimised\n"
         "  -h, --help      show this help and end\n"
         "      --version   show the version and end\n"
         "\n"
         "Keys: Down shows the next line (or asks for a story), Up goes back a step,\n"
         "1 to 5 answer a choice, Space minimises the window.\n"
         "Menus: Alt+F (open, exit), Alt+H (version).\n";
}

std::string VersionText() { return "tessplay (Tessivel) " TESSIVEL_VERSION "\n"; }

}  // namespace player
