/*
 * Carries out the conversion's prompts over two C streams. Messages, questions and failure reports
 * are all written to m_out, and an answer is read from m_in only when m_interactive is set.
 */
#include "converter/core/terminal_prompts.h"

#include <unistd.h>

#include <string>

#include "terminaltext/standard_error.h"
#include "terminaltext/terminal_text.h"

namespace converter {

TerminalPrompts::TerminalPrompts(std::FILE* in, std::FILE* out, bool interactive)
    : m_in(in), m_out(out), m_interactive(interactive) {}

TerminalPrompts::TerminalPrompts() : TerminalPrompts(stdin, stderr, ::isatty(STDIN_FILENO) == 1) {}

void TerminalPrompts::ShowMessage(std::string_view text) {
  terminaltext::WriteSafely(m_out, std::string(kBoxTitle) + ": " + std::string(text) + "\n");
}

bool TerminalPrompts::AskYesNo(std::string_view question) {
  terminaltext::WriteSafely(m_out,
                            std::string(kBoxTitle) + ": " + std::string(question) + " [y/N] ");
  // The "n" is written out so that the output shows which answer was taken.
  if (!m_interactive) {
    terminaltext::WriteSafely(m_out, "n\n");
    return false;
  }
  std::string answer;
  // ch is an int so that EOF stays distinct from the byte 0xFF.
  for (int ch = std::fgetc(m_in); ch != EOF && ch != '\n'; ch = std::fgetc(m_in)) {
    answer.push_back(static_cast<char>(ch));
  }
  if (!answer.empty() && answer.back() == '\r') answer.pop_back();
  return answer == "y" || answer == "yes";
}

void TerminalPrompts::ReportFailure(const ConvertFailure& failure) {
  // Only the names in this copy are changed, before FailureMessage adds its own line feeds.
  ConvertFailure shown = failure;
  // The names must not steer the terminal.
  shown.path = terminaltext::TerminalSafeBytes(failure.path);
  shown.story = terminaltext::TerminalSafeBytes(failure.story);
  ShowMessage(FailureMessage(shown));
}

}  // namespace converter
