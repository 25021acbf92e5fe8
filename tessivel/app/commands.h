#pragma once
// The subcommands of tessivel. Each takes its arguments (without the program's and its own
// name) and returns the exit status: 0 done, 1 findings or failure, 2 wrong usage.

#include <span>
#include <string_view>

namespace tessivel {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

int RunBook(int argc, char** argv);
int RunCheck(int argc, char** argv);
int RunDecode(int argc, char** argv);
int RunEncode(int argc, char** argv);
int RunMap(int argc, char** argv);
int RunPlay(int argc, char** argv);

}  // namespace tessivel
