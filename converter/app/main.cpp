// tessconv: converts the story text named on the command line, or each one dropped on its window.
#include <malloc.h>

#include <QApplication>
#include <QIcon>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "converter/app/box_prompts.h"
#include "converter/app/frm_main.h"
#include "converter/core/command_line.h"
#include "converter/core/convert_file.h"
#include "converter/core/terminal_prompts.h"
#include "terminaltext/standard_error.h"
#include "tessivel/translation/language.h"
#include "windowkit/core/display_probe.h"
#include "windowkit/start_up.h"

namespace {

constexpr const char* kProgram = "tessconv";

// The help or the version when the command line asks for one: the status to end with, else
// nothing.
std::optional<int> AnswerAsked(const std::vector<std::string_view>& arguments) {
  switch (converter::RequestOf(arguments)) {
    case converter::CommandLineRequest::kHelp:
      return windowkit::PrintAndEnd(kProgram, converter::HelpText());
    case converter::CommandLineRequest::kVersion:
      return windowkit::PrintAndEnd(kProgram, converter::VersionText());
    case converter::CommandLineRequest::kConvert:
      break;
  }
  return std::nullopt;
}

int StatusOf(bool converted) { return converted ? 0 : 1; }

// With no window to show: the story text at `path` converted on the terminal, or, without one,
// `noWindow` said. The status to end with.
int ConvertOnTerminal(const std::optional<std::string>& path, const std::string& noWindow) {
  if (!path) {
    terminaltext::SayOnStandardError(noWindow);
    return 1;
  }
  converter::TerminalPrompts prompts;
  return StatusOf(converter::ConvertFile(*path, prompts));
}

// The name and icon by which the desktop shows the program's windows.
void NameTheApplication() {
  QApplication::setApplicationName(QStringLiteral("tessconv"));
  // Lets a Wayland desktop match the window to its desktop entry and icon.
  QGuiApplication::setDesktopFileName(QStringLiteral("io.github.tessivel.Converter"));
  QIcon icon;
  for (const int size : {16, 32, 48})
    icon.addFile(QStringLiteral(":/icons/tessconv-%1.png").arg(size));
  QApplication::setWindowIcon(icon);
}

// The story text at `path` converted with its questions in boxes, or, without one, the window
// that converts each file dropped on it, until it is closed. The status to end with.
int ConvertInWindows(const std::optional<std::string>& path) {
  if (path) {
    converter::BoxPrompts prompts(nullptr);
    return StatusOf(converter::ConvertFile(*path, prompts));
  }
  converter::frmMain window;
  window.show();
  return QApplication::exec();
}

}  // namespace

int main(int argc, char* argv[]) {
  // One malloc arena for every thread, so that what a memory limit lets through does not depend
  // on which thread asked first.
  mallopt(M_ARENA_MAX, 1);
  // The help and every line on standard error in the user's language, as tessivel's.
  tessivel::UseAuthorsLanguage(TESSIVEL_LOCALE_DIR);
  windowkit::RouteQtMessages();
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  // Answered before anything else: no display is needed, and no box is shown.
  if (const std::optional<int> status = AnswerAsked(arguments)) return *status;
  const std::optional<std::string> path = converter::CommandLinePath(arguments);

  // No display to show a box on, or too little memory to start the toolkit: the conversion talks
  // on the terminal, and Qt is never started; without a file there is nothing to do but say so.
  if (const std::optional<std::string> noWindow = windowkit::NoWindowLine(kProgram)) {
    return ConvertOnTerminal(path, *noWindow);
  }
  windowkit::EndOnUncaughtMemoryFailure(kProgram);

  // Every argument belongs to the path, so Qt is given none to take options from.
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  NameTheApplication();
  const std::unique_ptr<QTranslator> qtJapanese = windowkit::InstallQtJapanese();
  return ConvertInWindows(path);
}
