// tessplay: reads a Tessivel story one line at a time in its window's title bar.

#include <malloc.h>

#include <QApplication>
#include <QIcon>
#include <QImageReader>
#include <QLocale>
#include <QPixmap>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/story_state.h"
#include "place/place_keeper.h"
#include "place/place_store.h"
#include "player/app/frm_main.h"
#include "player/app/hide_key.h"
#include "player/app/story_watcher.h"
#include "player/core/command_line.h"
#include "player/core/script_file.h"
#include "terminaltext/standard_error.h"
#include "tessivel/translation/language.h"
#include "tessivel/translation/translation.h"
#include "windowkit/core/display_probe.h"
#include "windowkit/program_words.h"
#include "windowkit/start_up.h"

namespace {

constexpr const char* kProgram = "tessplay";

std::vector<std::string> ArgumentsOf(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

QIcon ProgramIcon() {
  QIcon icon;
  for (const int size : {16, 32, 48}) {
    // Read as PNG by name: found by its contents, a picture would first be offered to every
    // image plugin Qt has, each loaded from disk for it, before the window could be mapped.
    QImageReader reader(QStringLiteral(":/icons/tessplay-%1.png").arg(size), "png");
    reader.setAutoDetectImageFormat(false);
    icon.addPixmap(QPixmap::fromImage(reader.read()));
  }
  return icon;
}

using player::CommandLine;

// The help or the version when `command` asks for one: the status to end with, else nothing.
std::optional<int> AnswerAsked(const CommandLine& command) {
  if (command.action == CommandLine::Action::kHelp) {
    return windowkit::PrintAndEnd(kProgram, player::HelpText());
  }
  if (command.action == CommandLine::Action::kVersion) {
    return windowkit::PrintAndEnd(kProgram, player::VersionText());
  }
  return std::nullopt;
}

// What ends the program before Qt starts: the status to end with, else nothing.
std::optional<int> EndBeforeQt(int argc, char** argv) {
  // Help and version need no display. Anything else is read again once Qt has taken its own
  // options (-platform, -display ...) out of the arguments.
  if (const std::optional<int> status =
          AnswerAsked(player::ParseCommandLine(ArgumentsOf(argc, argv)))) {
    return status;
  }
  // Without a display Qt would end the process with a core dump and its plugin's text: one line
  // says so instead.
  if (const std::optional<std::string> line =
          windowkit::NoWindowLine(kProgram, windowkit::QtDisplayOptionsOf(argc, argv))) {
    terminaltext::SayOnStandardError(*line);
    return 1;
  }
  return std::nullopt;
}

// The command line as read once Qt has taken its options: the status to end with when it asks
// for no window, else nothing.
std::optional<int> EndWithoutWindow(const CommandLine& command) {
  // Asked for behind Qt's own options (-platform offscreen --version).
  if (const std::optional<int> status = AnswerAsked(command)) return status;
  if (command.action == CommandLine::Action::kRun) return std::nullopt;
  terminaltext::SayOnStandardError("tessplay: " + command.error + "\n" + player::HelpText());
  return 2;
}

void SayPlaceProblem(const place::Problem& problem) {
  terminaltext::SayOnStandardError("tessplay: " + place::MessageOf(problem) + "\n");
}

// The story to open at the start: the one named, else with --resume (`keeper`) the last one read.
std::optional<std::string> StoryToOpen(const CommandLine& command, const place::Keeper* keeper) {
  if (command.file || !keeper) return command.file;
  std::optional<std::string> last = keeper->LastStory();
  if (!last)
    terminaltext::SayOnStandardError(
        "tessplay: " +
        tessivel::Fill(tessivel::Tr("no story has been read with {option} yet"),
                       {{"option", "--resume"}}) +
        "\n");
  return last;
}

std::optional<std::u16string> DecoyOf(const CommandLine& command) {
  if (!command.decoy) return std::nullopt;
  return QString::fromLocal8Bit(*command.decoy).toStdU16String();
}

// The key of --hide-key, grabbed for `window`; nothing, said on standard error, when it cannot be.
std::unique_ptr<player::HideKey> GrabHideKey(const CommandLine& command, player::frmMain& window) {
  if (!command.hideKey) return nullptr;
  std::string problem;
  std::unique_ptr<player::HideKey> hideKey = player::HideKey::Grab(
      QString::fromLocal8Bit(*command.hideKey), [&window] { window.Handlers().HideKey(); },
      problem);
  // The name is as typed, whatever it holds: the way to standard error makes it harmless.
  if (!hideKey) terminaltext::SayOnStandardError("tessplay: " + problem + "\n");
  return hideKey;
}

// The window as the command line asks for it, on screen until the reader quits.
int Read(const CommandLine& command) {
  // Made before the window and ended after it, so that quitting waits for the last place.
  std::optional<place::Keeper> keeper;
  if (command.resume) keeper.emplace(place::PlaceStore(place::DefaultFolder()), SayPlaceProblem);
  const std::optional<std::string> file = StoryToOpen(command, keeper ? &*keeper : nullptr);
  // A book takes long to make: it is made while the window is, on cores that would wait.
  if (file && command.book) player::ReadBookAhead(*file);

  engine::StoryState state;
  player::frmMain window(state, DecoyOf(command));
  if (keeper) window.Handlers().KeepPlaces(*keeper);
  if (command.book) window.Handlers().ReadBooks();
  if (command.autoInterval) window.ReadOnByItself(*command.autoInterval);
  if (command.onTop) window.setWindowFlag(Qt::WindowStaysOnTopHint);
  if (command.watch) new player::StoryWatcher(window.Handlers(), &window);
  const std::unique_ptr<player::HideKey> hideKey = GrabHideKey(command, window);
  if (file) {
    // Once the window is up, as if the reader had chosen the file in the dialog.
    window.WhenOnScreen([&window, file = *file] { window.Handlers().OpenNamedFile(file); });
  }
  window.ShowStrip();
  // Once the strip is on its way: a window manager reads the icon before it frames a window
  // that has one, which held the strip back by 0.7 ms; a new icon is taken up at once.
  QApplication::setWindowIcon(ProgramIcon());
  return QApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
  // One malloc arena for every thread: with one for each (64 MB of address space apiece), whether
  // a story fits under a memory limit would depend on which thread asked first.
  mallopt(M_ARENA_MAX, 1);
  // The help and every line on standard error in the user's language, as tessivel's.
  tessivel::UseAuthorsLanguage(TESSIVEL_LOCALE_DIR);
  windowkit::RouteQtMessages();
  if (const std::optional<int> status = EndBeforeQt(argc, argv)) return *status;
  windowkit::EndOnUncaughtMemoryFailure(kProgram);

  QApplication app(argc, argv);
  // Lets a Wayland desktop match the window to its desktop entry and icon.
  QGuiApplication::setDesktopFileName(QStringLiteral("io.github.tessivel.Player"));
  const CommandLine command = player::ParseCommandLine(ArgumentsOf(argc, argv));
  if (const std::optional<int> status = EndWithoutWindow(command)) return *status;

  // The interface is Japanese: the buttons' words are the program's own, the rest of Qt's dialog
  // is where Qt's translation is there.
  QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
  const std::unique_ptr<QTranslator> qtJapanese = windowkit::InstallQtJapanese();
  const std::unique_ptr<QTranslator> dialogWords = windowkit::InstallDialogWords();
  return Read(command);
}
