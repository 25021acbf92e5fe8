#include "converter/core/terminal_prompts.h"

#include <unistd.h>

#include <string>

#include "terminaltext/terminal_text.h"

namespace converter {

TerminalPrompts::TerminalPrompts(std::FILE* in, std::FILE* out, bool interactive)
    : m_in(in), m_out(out), m_interactive(interactive) {}

TerminalPrompts::TerminalPrompts() : TerminalPrompts(stdin, stderr, ::isatty(STDIN_FILENO) == 1) {}

void TerminalPrompts::ShowMessage(std::string_view text) {
  std::fprintf(m_out, "%.*s: %.*s\n", static_cast<int>(kBoxTitle.size()), kBoxTitle.data(),
               static_cast<int>(text.size()), text.data());
  std::fflush(m_out);
}

bool TerminalPrompts::AskYesNo(std::string_view question) {
  std::fprintf(m_out, "%.*s: %.*s [y/N] ", static_cast<int>(kBoxTitle.size()), kBoxTitle.data(),
               static_cast<int>(question.size()), question.data());
  if (!m_interactive) {
    std::fputs("n\n", m_out);
    std::fflush(m_out);
    return false;
  }
  std::fflush(m_out);
  std::string answer;
  for (int ch = std::fgetc(m_in); ch != EOF && ch != '\n'; ch = std::fgetc(m_in)) {
    answer.push_back(static_cast<char>(ch));
  }
  if (!answer.empty() && answer.back() == '\r') answer.pop_back();
  return answer == "y" || answer == "yes";
}

void TerminalPrompts::ReportFailure(const ConvertFailure& failure) {
  ConvertFailure shown = failure;
  // The names must not steer the terminal.
  shown.path = terminaltext::TerminalSafeBytes(failure.path);
  shown.story = terminaltext::TerminalSafeBytes(failure.story);
  ShowMessage(FailureMessage(shown));
}

}  // namespace converter
