#pragma once
// tessplay's command line: at most one story file, and the decoy title.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace player {

struct CommandLine {
  enum class Action { kRun, kHelp, kVersion, kError };
  Action action = Action::kRun;
  // The story to open at start in place of the dialog.
  std::optional<std::string> file;
  // The title while the window is minimised, as typed (UTF-8).
  std::optional<std::string> decoy;
  // What was wrong, for kError.
  std::string error;
};

// `args` without the program's name. "--" ends the options, so a story may be named "-x".
CommandLine ParseCommandLine(const std::vector<std::string>& args);

std::string HelpText();
std::string VersionText();

}  // namespace player
