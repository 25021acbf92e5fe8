#pragma once
// What tessplay and tessconv both do before their windows: answer the help or the version on
// standard output.

#include <string>

namespace windowkit {

// The help or the version on standard output: 0 once it is there, 1 when it could not be
// written (a full disk), said on standard error after the name of `program`.
int PrintAndEnd(const char* program, const std::string& text);

}  // namespace windowkit
