/*
 * Turns the arguments into one CommandLine in a single pass from left to right, and holds the help
 * and version texts. Parsing prints nothing and opens nothing: the caller learns from `action`
 * whether to run, show a text or report `error`. The pass ends at the first error or at the first
 * request for help or version, so the order of the arguments decides which of them wins. Whatever
 * the user typed goes through TerminalSafeBytes before it is put into a message.
 */
#include "player/core/command_line.h"

#include "player/core/auto_reading.h"
#include "terminaltext/terminal_text.h"
#include "tessivel/translation/translation.h"

namespace player {
namespace {

using tessivel::Fill;
using tessivel::Tr;

// Starts from a fresh result, so nothing read before the error is handed on with it.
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
  // The options that take a value, as "--name VALUE" or "--name=VALUE".
  const auto valueOf = [&args](const std::string& arg, std::string_view name, std::size_t& i,
                               std::optional<std::string>& value) {
    // True means that the option was recognised, not that it has a value: as the last argument it
    // leaves `value` empty, and the caller reports that.
    if (arg == name) {
      // Moves the loop's own index on, so the value is not read again as an argument. It is taken
      // whatever it looks like: "--decoy --watch" sets the title "--watch".
      if (i + 1 < args.size()) value = args[++i];
      return true;
    }
    // The size is compared first so that the character after the name exists. "--auto=2" gives
    // "2", "--auto=" gives an empty text, which is still a value, and "--autos" does not match.
    if (arg.size() > name.size() && arg.starts_with(name) && arg[name.size()] == '=') {
      value = arg.substr(name.size() + 1);
      return true;
    }
    return false;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" and an empty argument are too short to be options and count as file names.
    const bool isOption = !optionsEnded && arg.size() > 1 && arg[0] == '-';
    std::optional<std::string> value;
    if (!isOption) {
      if (result.file) return Failure(Tr("more than one story file given"));
      result.file = arg;
    } else if (arg == "--") {
      // Only the first "--" comes here; a second one is taken as a file name.
      optionsEnded = true;
    } else if (arg == "--help" || arg == "-h") {
      // Returns at once, so what follows is not checked: "--help --bad" shows the help, while
      // "--bad --help" is an error.
      result.action = CommandLine::Action::kHelp;
      return result;
    } else if (arg == "--version") {
      result.action = CommandLine::Action::kVersion;
      return result;
    } else if (arg == "--resume") {
      result.resume = true;
    } else if (arg == "--watch") {
      result.watch = true;
    } else if (arg == "--book") {
      result.book = true;
    } else if (arg == "--on-top") {
      result.onTop = true;
    } else if (valueOf(arg, "--decoy", i, value)) {
      if (!value) return Failure(Fill(Tr("{option} needs a title"), {{"option", "--decoy"}}));
      // An option given twice keeps its last value, unlike the file, where a second one is an
      // error.
      result.decoy = std::move(value);
    } else if (valueOf(arg, "--hide-key", i, value)) {
      if (!value) return Failure(Fill(Tr("{option} needs a key"), {{"option", "--hide-key"}}));
      // Kept as typed; whether it names a usable key is not checked here.
      result.hideKey = std::move(value);
    } else if (valueOf(arg, "--auto", i, value)) {
      if (!value)
        return Failure(Fill(Tr("{option} needs a number of seconds"), {{"option", "--auto"}}));
      // Comes back empty for malformed text and for a number out of range alike, so one message
      // covers both: "1.5" gives 1500 ms, "0.4" and "1e3" give nothing.
      result.autoInterval = ParseAutoInterval(*value);
      if (!result.autoInterval) {
        return Failure(
            Fill(Tr("{option} takes seconds from 0.5 to 86400 (such as 2 or 1.5), not "
                    "{value}"),
                 {{"option", "--auto"}, {"value", terminaltext::TerminalSafeBytes(*value)}}));
      }
    } else {
      // A switch given a value, such as "--watch=1", ends here too, since switches are compared
      // whole.
      return Failure(
          Fill(Tr("unknown option {option}"), {{"option", terminaltext::TerminalSafeBytes(arg)}}));
    }
  }
  return result;
}

// Each option a text of its own in the catalogue, in the order shown, so that an option added
// brings one text to translate.
std::string HelpText() {
  // The bare "\n" entries have no words to translate, so they do not go through Tr.
  return tessivel::Lines({
      Tr("Usage: tessplay [OPTION]... [FILE]\n"
         "Reads a Tessivel story (.tvn) one line at a time in the window's title bar.\n"),
      "\n",
      Tr("  FILE              open this story at start instead of asking for one; a story\n"
         "                    text (FILE.txt) opens as tessconv would convert it, with no\n"
         "                    .tvn written, and why it does not goes to standard error\n"),
      Tr("  --book            read books: FILE, and each file chosen in the open dialog\n"
         "                    (which offers .txt files), is a novel's plain text or an\n"
         "                    Aozora Bunko text (UTF-8 or Shift_JIS), made into a story\n"
         "                    in memory: lines of 60 columns, a label on each chapter\n"
         "                    heading; nothing is written\n"),
      Tr("  --decoy TITLE     show TITLE as the window's title while it is minimised\n"),
      Tr("  --resume          continue each story where it was left, and keep the place\n"
         "                    after every step (under $XDG_STATE_HOME/tessivel); with no\n"
         "                    FILE, open the story read last with --resume; a story\n"
         "                    changed since continues where the same steps lead in it\n"),
      Tr("  --hide-key KEY    hide the window and bring it back with KEY from any program\n"
         "                    (such as ctrl+alt+h; on X11 only)\n"),
      Tr("  --auto SECONDS    show the next line by itself every SECONDS (0.5 to 86400);\n"
         "                    it waits at a choice and stops while the window is hidden\n"),
      Tr("  --on-top          keep the window above the other windows\n"),
      Tr("  --watch           read the story again each time its file is saved, and take\n"
         "                    the same Downs and answers on the new text from its first\n"
         "                    line (stopping where it cannot), so the title shows the\n"
         "                    line reached as now written; a save that cannot be read\n"
         "                    keeps the story shown, and why goes to standard error\n"),
      Tr("  -h, --help        show this help and end\n"),
      Tr("      --version     show the version and end\n"),
      "\n",
      Tr("Keys: Down shows the next line (or asks for a story), Up goes back a step,\n"
         "PageDown reads on to the next scene (in a book, the next chapter) or choice,\n"
         "PageUp goes back to the start of this scene (or from there to the one before),\n"
         "1 to 5 answer a choice, Space minimises the window.\n"
         "Menus: Alt+F (open, exit), Alt+H (version).\n"),
  });
}

// The version is joined to its neighbours by the compiler, so TESSIVEL_VERSION must be defined as
// a string literal.
std::string VersionText() { return "tessplay (Tessivel) " TESSIVEL_VERSION "\n"; }

}  // namespace player
