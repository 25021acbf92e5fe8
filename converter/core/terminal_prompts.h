#pragma once
// ConvertPrompts for a conversion with no display: messages as plain text on standard error,
// the overwrite question on the terminal. File names are shown as TerminalSafe makes them.

#include <cstdio>
#include <string_view>

#include "converter/core/convert_file.h"

namespace converter {

class TerminalPrompts final : public ConvertPrompts {
 public:
  // Reads answers from `in` and writes to `out`; `interactive` says whether `in` is a terminal
  // that a person answers. Without one, the question is answered No, as nobody can say Yes.
  TerminalPrompts(std::FILE* in, std::FILE* out, bool interactive);
  // Standard input and standard error, interactive when standard input is a terminal.
  TerminalPrompts();

  void ShowMessage(std::string_view text) override;
  // Only "y" and "yes" are Yes; anything else, an empty line and the end of input included, is No.
  bool AskYesNo(std::string_view question) override;
  void ReportFailure(const ConvertFailure& failure) override;

 private:
  std::FILE* m_in;
  std::FILE* m_out;
  bool m_interactive;
};

}  // namespace converter
