#pragma once
// What tessconv's command line asks for: the path that it names, the arguments as one text, as
// the converter has always taken its command line whole; or, for "--help" or "--version" alone,
// the help or the version.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace converter {

// The arguments after the program's name joined with single blanks, every double quote then
// removed and nothing else changed (no trimming, no splitting into names). Nothing when that
// joined text is empty, which means no conversion: the window opens instead. A text of only
// quotes is not empty, and gives the empty path.
std::optional<std::string> CommandLinePath(std::span<const std::string_view> arguments);

enum class CommandLineRequest { kConvert, kHelp, kVersion };

// kHelp or kVersion when the one argument is exactly "--help" or "--version"; kConvert for
// everything else, which CommandLinePath reads. A story text really named so is reached as
// "./--help", and a name that only begins so ("--help.txt", "--help x.txt") stays a path.
CommandLineRequest RequestOf(std::span<const std::string_view> arguments);

// What --help prints: the two ways to convert, the options, and the exit status.
std::string HelpText();

// What --version prints: "tessconv (Tessivel) VERSION" and a line end.
std::string VersionText();

}  // namespace converter
