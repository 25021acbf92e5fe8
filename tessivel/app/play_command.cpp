// play: a story read in the terminal, its line redrawn in place and set as the window title.

#include <poll.h>
#include <signal.h>  // NOLINT(modernize-deprecated-headers): POSIX sigaction, not in <csignal>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "book/book_story.h"
#include "place/place_keeper.h"
#include "place/place_store.h"
#include "scriptfile/scriptcodec.h"
#include "storyfiles/story_input.h"
#include "storyfiles/story_name.h"
#include "storyfiles/story_script.h"
#include "storyfiles/story_watch.h"
#include "terminaltext/terminal_text.h"
#include "tessivel/app/commands.h"
#include "tessivel/app/options.h"
#include "tessivel/play/play_session.h"
#include "tessivel/play/terminal_keys.h"
#include "tessivel/translation/translation.h"
#include "utf8/utf8.h"

namespace tessivel {
namespace {

std::string PlayHelp() {
  return Paragraphs(
      {Tr("Usage: tessivel play [OPTION]... [FILE]\n"
          "Read a story (a .tvn, or a story text as tessconv would encode it) in this "
          "terminal with\n"
          "the player's engine and keys. The current line is shown on one line, "
          "redrawn in place,\n"
          "and also set as the terminal window's title.\n"),
       Tr("Keys: Down reads on; Up goes back a step (a choice taken back is asked "
          "again); PageDown\n"
          "reads on to the next scene (a book's next chapter) or choice, PageUp back to "
          "the start of\n"
          "this scene or the one before; 1 to 5 answer a choice; Space blanks the line "
          "and the title\n"
          "at once (the next key only brings them back); q quits.\n"),
       Tr("      --book      FILE is a book (a novel's plain text or an Aozora Bunko "
          "text), read as\n"
          "                  the story that tessivel book makes of it, nothing written\n"
          "      --resume    continue where this story was left, and keep the place after "
          "every\n"
          "                  step (under $XDG_STATE_HOME/tessivel, shared with tessplay "
          "--resume);\n"
          "                  with no FILE, the story read last with --resume; a story "
          "changed since\n"
          "                  continues where the same steps lead in it\n"
          "      --watch     read the story again each time its file is saved, and take the "
          "same\n"
          "                  Downs and answers on the new text from its first line "
          "(stopping where\n"
          "                  it cannot), so the line shows where they lead as now written; "
          "a save\n"
          "                  that cannot be read keeps the story, and the line says why "
          "until the\n"
          "                  next key\n"
          "  -h, --help      show this help and exit\n")});
}

constexpr int kLoneEscapeWaitMs = 50;
// How long a save must be quiet before --watch reads the story again, as in tessplay: a file
// renamed into place or a write closed is a whole text (10 ms for the rest of the editor's
// burst), a write not yet closed a text half written (100 ms, above the gaps of one save).
constexpr auto kSavedSettle = std::chrono::milliseconds(10);
constexpr auto kWritingSettle = std::chrono::milliseconds(100);

volatile std::sig_atomic_t g_stop = 0;
volatile std::sig_atomic_t g_resized = 0;
extern "C" void OnStop(int) { g_stop = 1; }
extern "C" void OnResize(int) { g_resized = 1; }

// The terminal in raw mode for as long as the player runs, and as it was afterwards.
class RawTerminal {
 public:
  RawTerminal(int in, int out) : m_in(in), m_out(out) {
    if (isatty(m_in) && tcgetattr(m_in, &m_saved) == 0) {
      termios raw = m_saved;
      raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
      raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
      raw.c_cflag |= CS8;
      raw.c_cc[VMIN] = 1;
      raw.c_cc[VTIME] = 0;
      m_raw = tcsetattr(m_in, TCSAFLUSH, &raw) == 0;
    }
    // Keep the terminal's own title to give back, and hide the cursor behind the line.
    Write("\x1b[22;0t\x1b[?25l");
  }
  ~RawTerminal() {
    Write("\r\x1b[2K\x1b]2;\x07\x1b[23;0t\x1b[?25h");
    if (m_raw) tcsetattr(m_in, TCSAFLUSH, &m_saved);
  }
  RawTerminal(const RawTerminal&) = delete;
  RawTerminal& operator=(const RawTerminal&) = delete;

  void Write(std::string_view bytes) const {
    while (!bytes.empty()) {
      const ssize_t written = ::write(m_out, bytes.data(), bytes.size());
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return;
      bytes.remove_prefix(static_cast<std::size_t>(written));
    }
  }

  int Columns() const {
    winsize size{};
    if (ioctl(m_out, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return 80;
  }

 private:
  int m_in;
  int m_out;
  termios m_saved{};
  bool m_raw = false;
};

// The line and the title, both from the same safe text: nothing of the story reaches the
// terminal as a control sequence. The line keeps off the last column, so it never wraps.
// `status`, when there is one, stands on the line in the story's stead (the title keeps it).
void Show(const RawTerminal& terminal, std::u16string_view line, std::string_view status = {}) {
  std::string frame = "\r\x1b[2K";
  frame += terminaltext::TerminalSafeFitted(status.empty() ? line : utf8::Utf16Of(status),
                                            terminal.Columns() - 1);
  frame += "\x1b]2;";
  frame += terminaltext::TerminalSafe(line);
  frame += '\x07';
  terminal.Write(frame);
}

void Catch(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a signal ends the wait for a key
  sigaction(signal, &action, nullptr);
}

// What the keeper of --resume reports, in the author's language, as tessplay reports it.
void ComplainOfPlace(const place::Problem& problem) { Complain(place::MessageOf(problem)); }

// Reads the book at `path` into `story` as the story text that tessivel book makes of it, read
// as a story text is read. Empty, or the line that says why it could not be.
std::string ReadBook(const std::string& path, storyfiles::StoryScript& story) {
  std::string failure;
  if (const int error = book::ReadBookScript(path, book::BookOptions{}, story, failure);
      error != 0) {
    return ReadFailure(path, error);
  }
  if (!failure.empty()) {
    return terminaltext::TerminalSafeBytes(path) + ": " + terminaltext::TerminalSafeBytes(failure);
  }
  return {};
}

// The story at `path` as the player would read it once tessconv had encoded it (`book`: the
// story that tessivel book makes of it), or empty with why not in `failure`, in the author's
// language. A story text is read straight into that script, a piece at a time.
std::u16string ReadToPlay(const std::string& path, bool book, std::string& failure) {
  const std::string safePath = terminaltext::TerminalSafeBytes(path);
  storyfiles::StoryScript story;
  if (book) {
    failure = ReadBook(path, story);
    if (!failure.empty()) return {};
  } else if (const int error = storyfiles::IsScriptName(path)
                                   ? storyfiles::ReadScriptOfEncoded(path, story.script)
                                   : storyfiles::ReadStoryScript(path, story);
             error != 0) {
    failure = ReadFailure(path, error);
    return {};
  }
  // tessconv refuses a story text with a line too long, so no player ever reads one. (A .tvn
  // has no author's lines.)
  if (story.longLine != 0) {
    failure = safePath + ":" + std::to_string(story.longLine) + ": " +
              Fill(Tr("line too long: a line holds at most {longest} characters"),
                   {{"longest", std::to_string(scriptfile::kLongestLine)}});
    return {};
  }
  if (story.script.empty()) {
    failure = safePath + ": " + Tr("the story is empty: there is nothing to read");
    return {};
  }
  return std::move(story.script);
}

// --watch: the saves of the story, read again once each has come to rest.
class Saves {
 public:
  Saves(bool watch, const std::string& path, bool book) : m_path(path), m_book(book) {
    if (!watch) return;
    if (const int error = m_watch.Watch(path); error != 0) {
      Complain(Fill(
          Tr("cannot watch {story}: {cause}"),
          {{"story", terminaltext::TerminalSafeBytes(path)}, {"cause", std::strerror(error)}}));
    }
  }
  int Descriptor() const { return m_watch.Descriptor(); }
  // Events have come: the wait for the save to come to rest starts again.
  void Take() {
    using Taken = storyfiles::StoryWatch::Taken;
    const Taken taken = m_watch.Take();
    if (taken == Taken::kNothing) return;
    m_due =
        std::chrono::steady_clock::now() + (taken == Taken::kSaved ? kSavedSettle : kWritingSettle);
  }
  // How long poll may wait for the next save to come to rest: -1 for none coming.
  int Wait() const {
    if (!m_due) return -1;
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(*m_due - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
  }
  // Reads the story again when a save has come to rest: true when it did, `status` then the
  // reason the text cannot be read, or what became of the way, or nothing.
  bool Reload(PlaySession& session, std::string& status) {
    if (!m_due || std::chrono::steady_clock::now() < *m_due) return false;
    m_due.reset();
    status.clear();
    std::u16string script = ReadToPlay(m_path, m_book, status);
    if (!status.empty()) return true;
    if (!session.Reload(std::move(script))) {
      status = Tr("the steps taken are too many to take again: read from its beginning");
    }
    return true;
  }

 private:
  const std::string& m_path;
  bool m_book;
  storyfiles::StoryWatch m_watch;
  std::optional<std::chrono::steady_clock::time_point> m_due;
};

int Play(std::u16string script, place::Keeper* keeper, const std::string& path, bool watch,
         bool book) {
  PlaySession session(std::move(script), keeper, path);
  Saves saves(watch, path, book);
  const RawTerminal terminal(STDIN_FILENO, STDOUT_FILENO);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) Catch(signal, OnStop);
  Catch(SIGWINCH, OnResize);
  Show(terminal, session.Shown());

  TerminalKeys keys;
  std::string status;  // shown until the next key
  bool playing = true;
  while (playing && g_stop == 0) {
    pollfd ready[2] = {{STDIN_FILENO, POLLIN, 0}, {saves.Descriptor(), POLLIN, 0}};
    const int wait = keys.Waiting() ? kLoneEscapeWaitMs : saves.Wait();
    const int events = poll(ready, saves.Descriptor() >= 0 ? 2 : 1, wait);
    if (events < 0 && errno == EINTR) {
      if (g_resized != 0) {
        g_resized = 0;
        Show(terminal, session.Shown(), status);
      }
      continue;
    }
    if ((ready[1].revents & POLLIN) != 0) saves.Take();
    if (saves.Reload(session, status)) Show(terminal, session.Shown(), status);
    if (events == 0 && keys.Waiting()) {
      for (const KeyPress press : keys.Flush()) playing = playing && session.Press(press);
      status.clear();
      Show(terminal, session.Shown());
      continue;
    }
    if ((ready[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
    char buffer[256];
    const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) {
      if (g_resized != 0) {
        g_resized = 0;
        Show(terminal, session.Shown());
      }
      continue;
    }
    if (got <= 0) break;  // the end of input, or a terminal gone
    for (const KeyPress press :
         keys.Feed(std::string_view(buffer, static_cast<std::size_t>(got)))) {
      if (!playing) break;
      playing = session.Press(press);
      status.clear();
    }
    if (playing) Show(terminal, session.Shown());
  }
  return kExitOk;
}

}  // namespace

int RunPlay(int argc, char** argv) {
  static const option kOptions[] = {{"help", no_argument, nullptr, 'h'},
                                    {"resume", no_argument, nullptr, 'r'},
                                    {"watch", no_argument, nullptr, 'w'},
                                    {"book", no_argument, nullptr, 'b'},
                                    {}};
  std::vector<std::string> files;
  bool resume = false;
  bool watch = false;
  bool book = false;
  for (const ParsedOption& option : ParseOptions("play", argc, argv, "h", kOptions, files)) {
    if (option.id == '?') return kExitUsage;
    if (option.id == 'h') return ShowHelp(PlayHelp());
    if (option.id == 'r') resume = true;
    if (option.id == 'w') watch = true;
    if (option.id == 'b') book = true;
  }
  // Made before the story is read and ended after it, so that quitting waits for the last place.
  std::optional<place::Keeper> keeper;
  if (resume) {
    keeper.emplace(place::PlaceStore(place::DefaultFolder()), ComplainOfPlace);
    if (files.empty()) {
      if (std::optional<std::string> last = keeper->LastStory()) {
        files.push_back(std::move(*last));
      } else {
        return UsageError("play", Tr("no story named, and none has been read with --resume yet"));
      }
    }
  }
  if (files.size() != 1)
    return UsageError("play", files.empty() ? Tr("no story named") : Tr("one story at a time"));
  const std::string& path = files.front();
  std::string failure;
  std::u16string script = ReadToPlay(path, book, failure);
  if (!failure.empty()) {
    Complain(failure);
    return kExitFailure;
  }
  return Play(std::move(script), keeper ? &*keeper : nullptr, path, watch, book);
}

}  // namespace tessivel
