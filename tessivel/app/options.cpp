#include "tessivel/app/options.h"

#include <cstdio>
#include <cstring>

#include "storyfiles/story_files.h"
#include "terminaltext/terminal_text.h"
#include "tessivel/app/commands.h"

namespace tessivel {

std::vector<ParsedOption> ParseOptions(std::string_view command, int argc, char** argv,
                                       const char* shortOptions, const option* longOptions,
                                       std::vector<std::string>& operands) {
  std::vector<ParsedOption> parsed;
  opterr = 0;
  optind = 1;
  const std::string optionLetters =
      std::string(":") + shortOptions;  // ':' tells a missing argument apart
  for (;;) {
    const int previous = optind;
    const int id = getopt_long(argc, argv, optionLetters.c_str(), longOptions, nullptr);
    if (id == -1) break;
    if (id == '?' || id == ':') {
      const std::string typed = optopt != 0
                                    ? std::string("-") + static_cast<char>(optopt)
                                    : std::string(argv[previous < argc ? previous : argc - 1]);
      UsageError(command, (id == '?' ? "unrecognized option '" : "option needs an argument: '") +
                              terminaltext::TerminalSafeBytes(typed) + "'");
      parsed.push_back({'?', {}});
      continue;
    }
    parsed.push_back({id, optarg != nullptr ? std::string(optarg) : std::string()});
  }
  for (int i = optind; i < argc; ++i) operands.emplace_back(argv[i]);
  return parsed;
}

int UsageError(std::string_view command, const std::string& message) {
  std::fprintf(stderr, "tessivel %.*s: %s\nTry 'tessivel %.*s --help'.\n",
               static_cast<int>(command.size()), command.data(), message.c_str(),
               static_cast<int>(command.size()), command.data());
  return kExitUsage;
}

void Complain(const std::string& message) {
  std::fprintf(stderr, "tessivel: %s\n", message.c_str());
}

std::string ReadFailure(std::string_view path, int error) {
  // Not an errno value: strerror would only say "Unknown error -1".
  const std::string cause =
      error == storyfiles::kNotOrdinaryFile ? "not an ordinary file" : std::strerror(error);
  return terminaltext::TerminalSafeBytes(path) + ": cannot read: " + cause;
}

}  // namespace tessivel
