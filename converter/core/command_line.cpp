/*
 * Turns the arguments after the program's name into a request, and supplies the help and version
 * texts. RequestOf singles out a lone option; for kConvert, CommandLinePath then joins the
 * arguments into one path or reports that there is none. The functions share no state.
 */
#include "converter/core/command_line.h"

#include <algorithm>

#include "tessivel/translation/translation.h"

namespace converter {

using tessivel::Tr;

std::optional<std::string> CommandLinePath(std::span<const std::string_view> arguments) {
  std::string text;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    // Tests the index, not whether text is empty, so that two empty arguments still give " ".
    if (i > 0) text += ' ';
    text += arguments[i];
  }
  if (text.empty()) return std::nullopt;
  std::erase(text, '"');
  return text;
}

CommandLineRequest RequestOf(std::span<const std::string_view> arguments) {
  // Checked first because an empty span has no arguments[0] to read.
  if (arguments.size() != 1) return CommandLineRequest::kConvert;
  if (arguments[0] == "--help") return CommandLineRequest::kHelp;
  if (arguments[0] == "--version") return CommandLineRequest::kVersion;
  return CommandLineRequest::kConvert;
}

// Each paragraph and option a text of its own in the catalogue, in the order shown.
std::string HelpText() {
  // The string that Fill returns lives until this whole expression ends, so its c_str() stays
  // valid while Lines runs.
  return tessivel::Lines({
      Tr("Usage: tessconv [FILE.txt]\n"
         "Turns a story text into the Tessivel story (.tvn) beside it.\n"),
      "\n",
      // The window's own name, the same in every language.
      tessivel::Fill(
          Tr("Without FILE.txt the window \"{window}\" opens: drop a story text onto it. The\n"
             "window waits for the next file after each one, after a failure too.\n"
             "With FILE.txt that one file is converted without the window: all the arguments\n"
             "together are the one path, every double quote removed. The text may be UTF-8 or\n"
             "code page 932 (Shift_JIS). With no display the messages go to standard error\n"
             "and the overwrite question is asked on the terminal.\n"),
          {{"window", "TSファイル変換"}})
          .c_str(),
      "\n",
      Tr("      --help      show this help and end (a file so named is ./--help)\n"),
      Tr("      --version   show the version and end\n"),
      "\n",
      Tr("Exit status with FILE.txt: 0 when the .tvn was written, 1 otherwise.\n"),
  });
}

// Adjacent literals are joined at compile time, so TESSIVEL_VERSION must be a string literal.
std::string VersionText() { return "tessconv (Tessivel) " TESSIVEL_VERSION "\n"; }

}  // namespace converter
