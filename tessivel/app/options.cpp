#include "tessivel/app/options.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "storyfiles/output_file.h"
#include "storyfiles/story_files.h"
#include "terminaltext/standard_error.h"
#include "terminaltext/terminal_text.h"
#include "tessivel/app/commands.h"
#include "tessivel/translation/translation.h"

namespace tessivel {
namespace {

// "cannot write: cause", behind the name of what was written; `error` is errno's.
std::string CannotWrite(int error) {
  return Fill(Tr("cannot write: {cause}"), {{"cause", std::strerror(error)}});
}

// Writes all of `bytes` to `out` and flushes it; false with errno set when that fails.
bool WriteAll(std::FILE* out, std::string_view bytes) {
  return std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size() && std::fflush(out) == 0;
}

// The option that getopt_long has just refused, as it was typed; `before` is optind before the
// call. A long option is named by its word, which getopt_long has stepped past (so it stands in
// front of optind, however the operands before it were ordered), not by the letter it returns,
// which is only the program's own. A short one is named by its letter: its word may hold other
// letters, and getopt_long stays on that word while letters are left in it.
std::string RefusedOption(int argc, char** argv, int before) {
  const std::string_view word = optind >= 1 && optind <= argc ? argv[optind - 1] : "";
  if (optopt == 0 || (optind > before && word.starts_with("--"))) return std::string(word);
  return std::string("-") + static_cast<char>(optopt);
}

}  // namespace

std::vector<ParsedOption> ParseOptions(std::string_view command, int argc, char** argv,
                                       const char* shortOptions, const option* longOptions,
                                       std::vector<std::string>& operands) {
  std::vector<ParsedOption> parsed;
  opterr = 0;
  optind = 1;
  const std::string optionLetters =
      std::string(":") + shortOptions;  // ':' tells a missing argument apart
  for (;;) {
    const int before = optind;
    const int id = getopt_long(argc, argv, optionLetters.c_str(), longOptions, nullptr);
    if (id == -1) break;
    if (id == '?' || id == ':') {
      const std::string typed = RefusedOption(argc, argv, before);
      UsageError(command, Fill(id == '?' ? Tr("unrecognized option '{option}'")
                                         : Tr("option needs an argument: '{option}'"),
                               {{"option", terminaltext::TerminalSafeBytes(typed)}}));
      parsed.push_back({'?', {}});
      continue;
    }
    parsed.push_back({id, optarg != nullptr ? std::string(optarg) : std::string()});
  }
  for (int i = optind; i < argc; ++i) operands.emplace_back(argv[i]);
  return parsed;
}

int UsageError(std::string_view command, const std::string& message) {
  const std::string hint = Fill(Tr("Try 'tessivel {command} --help'."), {{"command", command}});
  terminaltext::SayOnStandardError("tessivel " + std::string(command) + ": " + message + "\n" +
                                   hint + "\n");
  return kExitUsage;
}

int EmptyOutputName(std::string_view command) {
  return UsageError(command, Tr("the output's name is empty: give -o FILE, or no -o for standard "
                                "output"));
}

void Complain(const std::string& message) {
  terminaltext::SayOnStandardError("tessivel: " + message + "\n");
}

std::string ReadFailure(std::string_view path, int error) {
  if (error == storyfiles::kNotEncoded) {
    return terminaltext::TerminalSafeBytes(path) + ": " +
           Tr("not a .tvn: a .tvn holds only the digits, minus signs and spaces of its codes "
              "(tessivel encode makes the .tvn of a story text)");
  }
  // Not errno values: strerror would only say "Unknown error -1".
  const std::string cause = error == storyfiles::kNotOrdinaryFile ? Tr("not an ordinary file")
                            : error == storyfiles::kChangedWhileRead
                                ? Tr("it changed while it was read")
                                : std::strerror(error);
  return terminaltext::TerminalSafeBytes(path) + ": " +
         Fill(Tr("cannot read: {cause}"), {{"cause", cause}});
}

std::string WriteFailure(std::string_view path, int error, std::string_view input) {
  const std::string cause =
      error == storyfiles::kSameFile
          ? Fill(Tr("it is {input} itself, the file being read; nothing written"),
                 {{"input", terminaltext::TerminalSafeBytes(input)}})
          : std::string(std::strerror(error));
  return terminaltext::TerminalSafeBytes(path) + ": " +
         Fill(Tr("cannot write: {cause}"), {{"cause", cause}});
}

std::string StandardOutputFailure(int error) {
  return Fill(Tr("standard output: {failure}"),
              {{"failure", CannotWrite(error != 0 ? error : EIO)}});
}

std::string Safe(std::string_view text) { return terminaltext::TerminalSafeBytes(text); }

std::string LowerCase(std::string text) {
  for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return text;
}

int FlushStandardOutput(int status) {
  if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return status;
  Complain(StandardOutputFailure(errno));
  return kExitFailure;
}

int ShowHelp(const std::string& help) {
  std::fputs(help.c_str(), stdout);
  return FlushStandardOutput(kExitOk);
}

bool OutputRefused(const std::string& output, const storyfiles::FileIdentity& input,
                   std::string_view path) {
  if (output.empty()) return false;
  const storyfiles::FileResult allowed = storyfiles::CheckOutput(output, input);
  if (!allowed) Complain(WriteFailure(output, allowed.error, path));
  return !allowed;
}

int WriteResult(const std::string& output, std::string_view bytes,
                const storyfiles::FileIdentity& input, std::string_view path) {
  if (!output.empty()) {
    if (const storyfiles::FileResult written = storyfiles::WriteOutput(output, bytes, input);
        !written) {
      Complain(WriteFailure(output, written.error, path));
      return kExitFailure;
    }
    return kExitOk;
  }
  if (!WriteAll(stdout, bytes)) {
    Complain(StandardOutputFailure(errno));
    return kExitFailure;
  }
  return kExitOk;
}

}  // namespace tessivel
