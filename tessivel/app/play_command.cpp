// play: a story read in the terminal, its line redrawn in place and set as the window title.

#include <poll.h>
#include <signal.h>  // NOLINT(modernize-deprecated-headers): POSIX sigaction, not in <csignal>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <optional>
#include <string>

#include "place/place_keeper.h"
#include "place/place_store.h"
#include "scriptfile/scriptcodec.h"
#include "storyfiles/story_input.h"
#include "storyfiles/story_name.h"
#include "storyfiles/story_script.h"
#include "terminaltext/terminal_text.h"
#include "tessivel/app/commands.h"
#include "tessivel/app/options.h"
#include "tessivel/play/play_session.h"
#include "tessivel/play/terminal_keys.h"
#include "tessivel/translation/translation.h"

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
          "again); 1 to 5\n"
          "answer a choice; Space blanks the line and the title at once (the next "
          "key only brings\n"
          "them back); q quits.\n"),
       Tr("      --resume    continue where this story was left, and keep the place after "
          "every\n"
          "                  step (under $XDG_STATE_HOME/tessivel, shared with tessplay "
          "--resume);\n"
          "                  with no FILE, the story read last with --resume\n"
          "  -h, --help      show this help and exit\n")});
}

constexpr int kLoneEscapeWaitMs = 50;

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
void Show(const RawTerminal& terminal, std::u16string_view line) {
  std::string frame = "\r\x1b[2K";
  frame += terminaltext::TerminalSafeFitted(line, terminal.Columns() - 1);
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

// What the keeper of --resume reports, in the author's language.
void ComplainOfPlace(const place::Problem& problem) {
  using Kind = place::Problem::Kind;
  const std::string story = terminaltext::TerminalSafeBytes(problem.story);
  const std::string file = terminaltext::TerminalSafeBytes(problem.file);
  switch (problem.kind) {
    case Kind::kChanged:
      Complain(Fill(Tr("{story} has changed since its place was kept: read from its beginning"),
                    {{"story", story}}));
      break;
    case Kind::kDamaged:
      Complain(Fill(Tr("the kept place {file} is damaged: ignored"), {{"file", file}}));
      break;
    case Kind::kOtherVersion:
      Complain(Fill(Tr("the kept place {file} is of version {version}, not {ours}: ignored"),
                    {{"file", file},
                     {"version", std::to_string(problem.version)},
                     {"ours", std::to_string(place::kPlaceVersion)}}));
      break;
    case Kind::kNotRegular:
      Complain(Fill(Tr("{file} is not a regular file: the place of {story} is not kept"),
                    {{"file", file}, {"story", story}}));
      break;
    case Kind::kNotKept:
      Complain(Fill(Tr("cannot keep the place of {story}: {cause}"),
                    {{"story", story}, {"cause", problem.cause}}));
      break;
    case Kind::kLastNotKept:
      Complain(Fill(Tr("cannot name the story read last in {file}: {cause}"),
                    {{"file", file}, {"cause", problem.cause}}));
      break;
    case Kind::kNoFolder:
      Complain(Fill(Tr("cannot keep places in {file}: {cause}"),
                    {{"file", file}, {"cause", problem.cause}}));
      break;
    case Kind::kUnreadable:
      Complain(Fill(Tr("cannot read the kept place {file}: {cause}: the place of {story} is not "
                       "kept"),
                    {{"file", file}, {"cause", problem.cause}, {"story", story}}));
      break;
  }
}

int Play(std::u16string script, place::Keeper* keeper, const std::string& path) {
  PlaySession session(std::move(script), keeper, path);
  const RawTerminal terminal(STDIN_FILENO, STDOUT_FILENO);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) Catch(signal, OnStop);
  Catch(SIGWINCH, OnResize);
  Show(terminal, session.Shown());

  TerminalKeys keys;
  bool playing = true;
  while (playing && g_stop == 0) {
    if (keys.Waiting()) {
      pollfd ready{STDIN_FILENO, POLLIN, 0};
      if (poll(&ready, 1, kLoneEscapeWaitMs) == 0) {
        for (const KeyPress press : keys.Flush()) playing = playing && session.Press(press);
        Show(terminal, session.Shown());
        continue;
      }
    }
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
    }
    if (playing) Show(terminal, session.Shown());
  }
  return kExitOk;
}

}  // namespace

int RunPlay(int argc, char** argv) {
  static const option kOptions[] = {
      {"help", no_argument, nullptr, 'h'}, {"resume", no_argument, nullptr, 'r'}, {}};
  std::vector<std::string> files;
  bool resume = false;
  for (const ParsedOption& option : ParseOptions("play", argc, argv, "h", kOptions, files)) {
    if (option.id == '?') return kExitUsage;
    if (option.id == 'h') return ShowHelp(PlayHelp());
    if (option.id == 'r') resume = true;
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
  const std::string safePath = terminaltext::TerminalSafeBytes(path);
  // A story text as exactly what the player would read once tessconv had encoded it.
  // A story text is read straight into that script, a piece at a time.
  storyfiles::StoryScript story;
  if (const int error = storyfiles::IsScriptName(path)
                            ? storyfiles::ReadScriptOfEncoded(path, story.script)
                            : storyfiles::ReadStoryScript(path, story);
      error != 0) {
    Complain(ReadFailure(path, error));
    return kExitFailure;
  }
  // tessconv refuses a story text with a line too long, so no player ever reads one. (A .tvn
  // has no author's lines.)
  if (const std::size_t tooLong = story.longLine; tooLong != 0) {
    Complain(safePath + ":" + std::to_string(tooLong) + ": " +
             Fill(Tr("line too long: a line holds at most {longest} characters"),
                  {{"longest", std::to_string(scriptfile::kLongestLine)}}));
    return kExitFailure;
  }
  if (story.script.empty()) {
    Complain(safePath + ": " + Tr("the story is empty: there is nothing to read"));
    return kExitFailure;
  }
  return Play(std::move(story.script), keeper ? &*keeper : nullptr, path);
}

}  // namespace tessivel
