#pragma once
// tessplay's command line: at most one story file, the decoy title, and the reading options.

#include <chrono>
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
  // --resume: take each story up where its reader stopped, and keep the place after every step.
  bool resume = false;
  // --hide-key: the key, as typed, that hides and brings back the window from any program.
  std::optional<std::string> hideKey;
  // --auto: a Down by itself every so often.
  std::optional<std::chrono::milliseconds> autoInterval;
  // --watch: the story is read again whenever its file is saved, the reader's steps taken
  // again on the new text.
  bool watch = false;
  // --book: every story opened is a book, made into a story in memory.
  bool book = false;
  // --on-top: the window stays above the others.
  bool onTop = false;
  // What was wrong, for kError.
  std::string error;
};

// `args` without the program's name. "--" ends the options, so a story may be named "-x".
CommandLine ParseCommandLine(const std::vector<std::string>& args);

std::string HelpText();
std::string VersionText();

}  // namespace player
