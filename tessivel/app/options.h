#pragma once
// GNU-style option parsing shared by the commands: getopt_long with the tool's own messages,
// which show what the user typed safely.

#include <getopt.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "storyfiles/story_files.h"

namespace tessivel {

struct ParsedOption {
  int id = 0;         // the option's val, or '?' for a bad one (already reported)
  std::string value;  // its argument, if it takes one
};

// Parses the options of `command` (argv[0] is its name). Reports bad options on standard error
// with a pointer to --help. `operands` receives what is left, in order.
std::vector<ParsedOption> ParseOptions(std::string_view command, int argc, char** argv,
                                       const char* shortOptions, const option* longOptions,
                                       std::vector<std::string>& operands);

// "tessivel COMMAND: message" and "Try 'tessivel COMMAND --help'." on standard error; returns
// the usage exit status.
int UsageError(std::string_view command, const std::string& message);

// The usage error of an -o whose name is empty (-o '', --output=): standard output is asked for
// by leaving -o out, and a name that a script left empty must not send a story or a map there.
int EmptyOutputName(std::string_view command);

// "tessivel: message" on standard error.
void Complain(const std::string& message);

// "PATH: cannot read: cause" for Complain, the path shown safely. `error` is an errno value or
// storyfiles::kNotOrdinaryFile, which the file readers give for a FIFO or a device.
std::string ReadFailure(std::string_view path, int error);

// "PATH: cannot write: cause" for Complain, the paths shown safely. `error` is an errno value or
// storyfiles::kSameFile, which refuses an output that is `input`, the file being read, itself.
std::string WriteFailure(std::string_view path, int error, std::string_view input);

// "standard output: cannot write: cause" for Complain; `error` is errno's (0 is taken for EIO).
std::string StandardOutputFailure(int error);

// A file name or a text the user typed, shown harmlessly on a terminal.
std::string Safe(std::string_view text);

// `text` with its ASCII letters in lower case, as the names of formats and encodings are read.
std::string LowerCase(std::string text);

// `status`, once what was written to standard output has reached it; otherwise kExitFailure,
// said on standard error ("standard output: cannot write: ..."), so that a help or findings that
// went nowhere (a full disk) do not end as if they had been shown.
int FlushStandardOutput(int status);

// Writes a command's help to standard output: kExitOk once it is there (FlushStandardOutput).
int ShowHelp(const std::string& help);

// True once it is said on standard error that the output named by -o (none when `output` is
// empty: standard output) would be refused for the file `path`, whose identity is `input`:
// asked before the story is read, so that nothing is read or made for an output that cannot be.
bool OutputRefused(const std::string& output, const storyfiles::FileIdentity& input,
                   std::string_view path);

// Writes `bytes`, what the command made of the file `path` (whose identity is `input`), as the
// output named by -o, or to standard output when `output` is empty. Returns kExitOk, or
// kExitFailure once the failure is said on standard error.
int WriteResult(const std::string& output, std::string_view bytes,
                const storyfiles::FileIdentity& input, std::string_view path);

}  // namespace tessivel
