// check, decode and encode: the commands that read and write story files.

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "converter/core/convert_file.h"
#include "scriptfile/scriptcodec.h"
#include "storyfiles/descriptor.h"
#include "storyfiles/output_file.h"
#include "storyfiles/story_files.h"
#include "storyfiles/story_input.h"
#include "storyfiles/story_name.h"
#include "storyfiles/story_script.h"
#include "storyfiles/story_text.h"
#include "terminaltext/terminal_text.h"
#include "tessivel/app/commands.h"
#include "tessivel/app/options.h"
#include "tessivel/check/story_check.h"
#include "tessivel/translation/translation.h"

namespace tessivel {
namespace {

// Three commands share one shape: ParseOptions collects options and operands, a refused option or
// help ends the command early, and each failure is told on standard error and turned into the exit
// status. Check and encode walk a list of files and carry on after a bad one, so one status
// gathers the outcome of the whole run. Decode takes a single file and has two paths: bytes are
// streamed to a named output or a standard output that is no terminal, while for a terminal the
// whole text is held and made safe first. Encode leaves the conversion to ConvertFile, which asks
// and reports through CommandLinePrompts.
constexpr int kHelp = 'h';

// --- check -----------------------------------------------------------------------------------

std::string CheckHelp() {
  return Paragraphs(
      {Tr("Usage: tessivel check [OPTION]... FILE...\n"
          "Check each story (a .tvn, or a story text read as tessconv reads it) by "
          "the rules the\n"
          "player reads it by, and report every finding as FILE:LINE:COLUMN: "
          "error|warning: message.\n"),
       Tr("Errors: a jump or choice target that begins no line, a line too long to convert, a\n"
          "character that code page 932 lacks. Warnings: labels no jump can find, targets that "
          "match\n"
          "only by their beginning or match several lines, spaces behind commas, command parts\n"
          "swallowed by a choice, jumps that an end word cancels, command parts without a "
          "command\n"
          "word, command words inside longer words, flags switched both ways, more than five\n"
          "choices, a lower-case letter behind \">>\", jumps on flags nothing switches on, "
          "titles\n"
          "wider than the strip (60 columns, a full-width character two), and lines no reader "
          "ever\n"
          "reaches.\n"),
       Tr("  -q, --quiet     print errors only\n"
          "  -h, --help      show this help and exit\n"),
       Tr("Exit status: 0 no error found, 1 an error found or a file unreadable, 2 wrong "
          "usage.\n")});
}

}  // namespace

int RunCheck(int argc, char** argv) {
  // The empty last entry ends the table for getopt_long. Each long name gives the letter of its
  // short form, so one test below serves both -q and --quiet.
  static const option kOptions[] = {
      {"quiet", no_argument, nullptr, 'q'}, {"help", no_argument, nullptr, kHelp}, {}};
  std::vector<std::string> files;
  bool quiet = false;
  // The whole command line is parsed before this loop's first turn, so `files` is complete
  // wherever the operands stood. The first refused option or help in the order typed ends the
  // command; ParseOptions has already told the user about a refused one.
  for (const ParsedOption& option : ParseOptions("check", argc, argv, "qh", kOptions, files)) {
    if (option.id == '?') return kExitUsage;
    if (option.id == kHelp) return ShowHelp(CheckHelp());
    if (option.id == 'q') quiet = true;
  }
  if (files.empty()) return UsageError("check", Tr("no story named"));

  int status = kExitOk;
  CheckOptions options;
  options.warnings = !quiet;
  for (const std::string& path : files) {
    // FormatFinding's form, the file's name made safe once rather than for every finding.
    const std::string shownPath = terminaltext::TerminalSafeBytes(path);
    const FindingSink print = [&](const Finding& finding) {
      // The status is set before the quiet test, and only by an error: a story with nothing but
      // warnings still exits with 0. The sink holds `status` by reference, so an error in any file
      // outlasts the files checked after it.
      if (finding.severity == Severity::kError) status = kExitFailure;
      if (quiet && finding.severity != Severity::kError) return;
      std::printf("%s:%s\n", shownPath.c_str(), FindingText(finding).c_str());
    };
    // A .tvn has no author's lines, and is checked by its script alone; a story text is read
    // straight into its script, which is all of it that is held.
    storyfiles::StoryScript story;
    // Either reader fills story.script, but only ReadStoryScript is given the whole `story` and
    // can fill `changes`. The result is 0, an errno value or one of storyfiles' own codes such as
    // kNotEncoded; ReadFailure words all of these.
    const int error =
        storyfiles::IsScriptName(path)
            ? storyfiles::ReadScriptOfEncoded(path, story.script)
            : storyfiles::ReadStoryScript(path, story, storyfiles::ScriptFor::kChecking);
    // An unreadable file is skipped, not fatal: with three files and the second missing, the first
    // and third are still checked and the exit status is 1.
    if (error != 0) {
      Complain(ReadFailure(path, error));
      status = kExitFailure;
      continue;
    }
    if (storyfiles::IsScriptName(path)) {
      CheckStory(story.script, {}, options, print);
    } else {
      CheckStoryText(story.script, story.changes, options, print);
    }
  }
  // The findings went through printf's buffer, so a full disk or closed output may show only at
  // this flush. It turns even a status of 0 into failure, lest a lost report pass for a story
  // without errors.
  return FlushStandardOutput(status);
}

// --- decode ----------------------------------------------------------------------------------

namespace {

std::string DecodeHelp() {
  return Paragraphs(
      {Tr("Usage: tessivel decode [OPTION]... FILE.tvn\n"
          "Write the story text that a .tvn holds, each line ended by CR LF as "
          "tessconv reads it,\n"
          "so that encoding the result gives the same .tvn again.\n"),
       Tr("  -e, --encoding=NAME  utf-8 (the default) or cp932 (also shift_jis, sjis)\n"
          "  -o, --output=FILE    write to FILE (replaced whole) instead of standard output\n"
          "  -h, --help           show this help and exit\n"),
       Tr("On a terminal the text is shown with its control characters made visible instead.\n")});
}

// The text for a terminal: each line made safe and ended by a plain line feed.
std::string ForTerminal(std::u16string_view text) {
  std::string shown;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(u"\r\n", start);
    // Only CR LF ends a line here; a lone CR or LF stays in the piece handed to TerminalSafe. For
    // "one\r\ntwo" the first turn finds 3 and goes on from 5, the second finds nothing and takes
    // the rest. Text that ends in CR LF leaves `start` at the size, so no empty line is added, and
    // empty text gives an empty result.
    const bool last = end == std::u16string_view::npos;
    if (last) end = text.size();
    shown += terminaltext::TerminalSafe(text.substr(start, end - start));
    shown += '\n';
    start = last ? end : end + 2;
  }
  return shown;
}

// The code page 932 bytes are warned about wherever the text goes, a terminal included.
void WarnReadsAsUtf8(const std::string& path) {
  Complain(Safe(path) + ": warning: " +
           Tr("this code page 932 text is also valid UTF-8, and tessconv would read it as "
              "UTF-8; decode it as UTF-8 to convert it again"));
}

// The text straight to where it goes, a piece at a time as it is decoded, in a few megabytes
// whatever the story's size: the output named, opened once the story is, or standard output.
int DecodeAsRead(const std::string& path, const std::string& output, bool cp932) {
  if (output.empty()) storyfiles::WidenPipe(STDOUT_FILENO);
  storyfiles::OutputFile named;
  // Stays at its default when the text goes to standard output, so a default FileResult has to
  // count as success for the open step below to let decoding go on.
  storyfiles::FileResult opened;
  // Fed piece by piece, so the UTF-8 question is answered without holding the text. The answer
  // counts only for the whole text, which is why Result waits until decoding and writing are
  // through.
  storyfiles::ReadsAsUtf8Pieces readsAsUtf8;
  int writeError = 0;
  const int error = storyfiles::DecodeEncodedFile(
      path, cp932 ? scriptfile::TextForm::kCodePage932 : scriptfile::TextForm::kUtf8,
      [&](std::string_view bytes) {
        if (cp932) readsAsUtf8.Add(bytes);
        // The error is kept outside the callback because the callback can only say stop or go on.
        // Returning false at the first failed write keeps later pieces from being written behind a
        // gap.
        writeError =
            output.empty() ? storyfiles::WriteAll(STDOUT_FILENO, bytes) : named.Write(bytes).error;
        return writeError == 0;
      },
      [&] {
        // The story's identity goes along so that an output that is the story itself can be
        // refused as kSameFile, even though RunDecode has asked the same before.
        if (!output.empty()) opened = named.Open(output, storyfiles::IdentityOf(path));
        return static_cast<bool>(opened);
      });
  // The order of these checks matters: a read failure is told first, then an output that would not
  // open, then a failed write. This relies on DecodeEncodedFile returning 0 when a callback
  // stopped it; otherwise a write problem would be worded as a read failure.
  if (error != 0) {
    Complain(ReadFailure(path, error));
    return kExitFailure;
  }
  if (!opened) {
    Complain(WriteFailure(output, opened.error, path));
    return kExitFailure;
  }
  if (writeError == 0 && cp932 && readsAsUtf8.Result()) WarnReadsAsUtf8(path);
  // Commit comes last and only when everything before it succeeded, so text cut short by a failure
  // is never committed. Its own error joins the write errors below and is told the same way.
  if (writeError == 0 && !output.empty()) writeError = named.Commit().error;
  if (writeError != 0) {
    Complain(output.empty() ? StandardOutputFailure(writeError)
                            : WriteFailure(output, writeError, path));
    return kExitFailure;
  }
  return kExitOk;
}

// What the command line asks the decode command for.
struct DecodeRequest {
  std::vector<std::string> files;
  std::string output;
  bool cp932 = false;  // code page 932 bytes, not UTF-8
};

// Whether an encoding's name names code page 932; nothing when it names no encoding known.
std::optional<bool> IsCodePage932(const std::string& typed) {
  // Lower case first, so "CP932" and "Shift_JIS" match as well. A false result means UTF-8 and
  // must be kept apart from no result, which means an unknown name.
  const std::string name = LowerCase(typed);
  if (name == "utf-8" || name == "utf8") return false;
  if (name == "cp932" || name == "shift_jis" || name == "sjis" || name == "windows-31j") {
    return true;
  }
  return std::nullopt;
}

// Reads the options into `request`; the exit status when the command ends there (help, wrong
// usage), nothing when it goes on.
std::optional<int> ReadDecodeOptions(int argc, char** argv, DecodeRequest& request) {
  static const option kOptions[] = {{"encoding", required_argument, nullptr, 'e'},
                                    {"output", required_argument, nullptr, 'o'},
                                    {"help", no_argument, nullptr, kHelp},
                                    {}};
  for (const ParsedOption& option :
       ParseOptions("decode", argc, argv, "e:o:h", kOptions, request.files)) {
    switch (option.id) {
      case '?':
        return kExitUsage;
      case kHelp:
        return ShowHelp(DecodeHelp());
      case 'o':
        // An empty name is refused because an empty `output` means standard output from here on;
        // `-o ""` would otherwise write there unasked.
        if (option.value.empty()) return EmptyOutputName("decode");
        request.output = option.value;
        break;
      case 'e':
        // The condition tests whether a name was recognised, not which encoding it was: "utf-8"
        // yields a present false and still takes this branch. When -e is repeated, the last one
        // holds.
        if (const std::optional<bool> cp932 = IsCodePage932(option.value)) {
          request.cp932 = *cp932;
        } else {
          return UsageError("decode", Fill(Tr("unknown encoding '{encoding}'"),
                                           {{"encoding", Safe(option.value)}}));
        }
        break;
      default:
        break;
    }
  }
  // Counted after the options, so `decode --help` works with no file named. Callers may take
  // files.front() only because anything but exactly one ends here.
  if (request.files.size() != 1) {
    return UsageError("decode",
                      request.files.empty() ? Tr("no .tvn named") : Tr("one .tvn at a time"));
  }
  return std::nullopt;
}

}  // namespace

int RunDecode(int argc, char** argv) {
  DecodeRequest request;
  // A present 0 ends the command too: help gives kExitOk, and the test is for presence, not for a
  // nonzero status.
  if (const std::optional<int> ended = ReadDecodeOptions(argc, argv, request)) return *ended;
  const std::string& path = request.files.front();
  const std::string& output = request.output;
  const bool cp932 = request.cp932;
  // Asked before the story is read, so an output that cannot be used costs no decoding. An empty
  // name, standard output, is never refused.
  if (OutputRefused(output, storyfiles::IdentityOf(path), path)) return kExitFailure;
  // A named output takes the streaming path even when the command is run from a terminal. Past
  // this line `output` is empty and standard output is a terminal.
  if (!output.empty() || !isatty(STDOUT_FILENO)) return DecodeAsRead(path, output, cp932);
  // A terminal: the text made safe to show, whole.
  std::u16string text;
  if (const int error = storyfiles::ReadScriptOfEncoded(path, text); error != 0) {
    Complain(ReadFailure(path, error));
    return kExitFailure;
  }
  // The encoding changes nothing in what the terminal shows, so the text is turned into code page
  // 932 bytes here only to decide on the warning.
  if (cp932 && storyfiles::ReadsAsUtf8(scriptfile::CodePage932Bytes(text))) WarnReadsAsUtf8(path);
  // With `output` empty this goes to standard output, where WriteResult never looks at the
  // identity; an empty one is enough.
  return WriteResult(output, ForTerminal(text), {}, path);
}

// --- encode ----------------------------------------------------------------------------------

namespace {

std::string EncodeHelp() {
  return Paragraphs({Tr("Usage: tessivel encode [OPTION]... FILE.txt...\n"
                        "Write the .tvn beside each story text (Story.txt gives Story.tvn), "
                        "exactly as tessconv\n"
                        "writes it, with no window and no question. An existing .tvn is kept "
                        "unless --force.\n"),
                     Tr("  -f, --force     replace an existing .tvn\n"
                        "  -h, --help      show this help and exit\n")});
}

// The conversion's questions answered from the command line, its reports in the tool's words.
class CommandLinePrompts final : public converter::ConvertPrompts {
 public:
  CommandLinePrompts(std::string path, bool force) : m_path(std::move(path)), m_force(force) {}

  void ShowMessage(std::string_view text) override { Complain(Safe(m_path) + ": " + Safe(text)); }
  // The question's own text is ignored, and the complaint assumes it is about replacing the .tvn.
  // A further kind of yes-or-no question would get this same answer and wording.
  bool AskYesNo(std::string_view) override {
    if (!m_force) {
      Complain(Safe(storyfiles::ScriptPathFor(m_path)) + ": " +
               Tr("already exists; give --force to replace it"));
    }
    return m_force;
  }
  // The paths come from the failure and not from m_path, since the file that failed may be the
  // .tvn rather than the story. For a failed write, `failure.story` names the file being read,
  // which WriteFailure needs when both are the same file.
  void ReportFailure(const converter::ConvertFailure& failure) override {
    using Kind = converter::ConvertFailure::Kind;
    switch (failure.kind) {
      case Kind::ReadFailed:
        Complain(ReadFailure(failure.path, failure.error));
        break;
      case Kind::LineTooLong:
        Complain(Safe(failure.path) + ":" + std::to_string(failure.line) + ": " +
                 Fill(Tr("line too long: a line holds at most {longest} characters; nothing "
                         "written"),
                      {{"longest", std::to_string(scriptfile::kLongestLine)}}));
        break;
      case Kind::WriteFailed:
        Complain(WriteFailure(failure.path, failure.error, failure.story));
        break;
    }
  }

 private:
  std::string m_path;
  bool m_force;
};

}  // namespace

int RunEncode(int argc, char** argv) {
  static const option kOptions[] = {
      {"force", no_argument, nullptr, 'f'}, {"help", no_argument, nullptr, kHelp}, {}};
  std::vector<std::string> files;
  bool force = false;
  for (const ParsedOption& option : ParseOptions("encode", argc, argv, "fh", kOptions, files)) {
    if (option.id == '?') return kExitUsage;
    if (option.id == kHelp) return ShowHelp(EncodeHelp());
    if (option.id == 'f') force = true;
  }
  if (files.empty()) return UsageError("encode", Tr("no story text named"));
  int status = kExitOk;
  for (const std::string& path : files) {
    // A wrong name counts as a failure, not as wrong usage, so the files after it are still
    // converted: `encode a.doc b.txt` goes on to b.txt and exits with 1.
    if (!storyfiles::IsStoryTextName(path)) {
      Complain(Safe(path) + ": " + Tr("not a story text: the name must end in .txt"));
      status = kExitFailure;
      continue;
    }
    // Made anew for each file because its messages name the path it was given; the --force answer
    // is the same for all.
    CommandLinePrompts prompts(path, force);
    if (!converter::ConvertFile(path, prompts)) status = kExitFailure;
  }
  // No flush as in check: this loop prints only through Complain, on standard error.
  return status;
}

}  // namespace tessivel
