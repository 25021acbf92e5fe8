// book: a book (a web novel saved as text, an Aozora Bunko text) made into a linear story.

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "book/book_story.h"
#include "storyfiles/descriptor.h"
#include "storyfiles/output_file.h"
#include "storyfiles/story_files.h"
#include "storyfiles/story_name.h"
#include "storyfiles/story_text.h"
#include "terminaltext/terminal_text.h"
#include "tessivel/app/commands.h"
#include "tessivel/app/options.h"
#include "tessivel/translation/translation.h"
#include "utf8/utf8.h"

namespace tessivel {
namespace {

constexpr int kHelp = 'h';
// These two serve only as ids for the long options: neither letter is in the short option string,
// so there is no -r or -c. They must stay different from the other ids in the switch.
constexpr int kRuby = 'r';
constexpr int kChapters = 'c';
// Both limits are themselves allowed, and the message for a bad width quotes them from here.
constexpr int kLeastWidth = 2;
constexpr int kMostWidth = 1000;

// The help's examples are Japanese in both languages, filled in behind the catalogue.
std::string BookHelp() {
  const std::string help = Paragraphs(
      {Tr("Usage: tessivel book [OPTION]... BOOK.txt\n"
          "Make a book (a web novel saved as text, an Aozora Bunko text; UTF-8 or code page 932)\n"
          "into a story read line by line: each paragraph is cut into lines that fit the strip,\n"
          "after a sentence end where one fits, else where Japanese line breaking allows, and a\n"
          "run of empty lines becomes one.\n"),
       Tr("  -o, --output=FILE     write to FILE (replaced whole) instead of standard output;\n"
          "                        a name ending in .tvn gets the .tvn, any other the story text\n"
          "  -w, --width=COLUMNS   columns a line holds, a full-width character two (default 60)\n"
          "      --ruby=FORM       drop (the default) shows a ruby's base alone, paren its\n"
          "                        reading in brackets behind it: {example}\n"
          "      --chapters=REGEX  an ICU regular expression that finds chapter headings\n"
          "                        instead of the built-in patterns\n"
          "  -h, --help            show this help and exit\n"),
       Tr("Nothing in a book acts as a marker: of two \"?\", \":\" or \">\" in a row the second "
          "is\n"
          "written full-width ({pair}), a line that would begin with a label begins with\n"
          "\"{bracket}\" instead, and a character that code page 932 lacks becomes {geta}.\n"),
       Tr("Aozora Bunko's notation: a ruby ({rubies}) shows its base; a note {note}\n"
          "is not shown; a page break ({breaks}) is an empty line; a gaiji {gaiji} becomes\n"
          "its character when the note gives its JIS X 0213 plane-row-cell or U+XXXX and code\n"
          "page 932 has it, else {geta}; the explanation of the marks under the title is dropped;\n"
          "accents {accent} and the colophon stay as text.\n"),
       Tr("Chapters: a heading note ({headings}) and a line that is a heading by itself,\n"
          "{chapters}, begin with a label of their own text, which the title does not show;\n"
          "the map and the reader's next-chapter key find it.\n"),
       Tr("Exit status: 0 the story written, 1 the book unreadable or the story not written, 2\n"
          "wrong usage.\n")});
  // The names are filled in once the translated paragraphs are joined, so one list serves them
  // all. A name has to be spelled alike here, in the English text and in each translation.
  return Fill(
      help, {{"example", "漢字（かんじ）"},
             {"pair", "?？"},
             {"bracket", "［"},
             {"geta", "〓"},
             {"rubies", "｜親文字《よみ》, 漢字《よみ》"},
             {"note", "［＃…］"},
             {"breaks", "改ページ, 改丁, 改見開き, 改段"},
             {"gaiji", "※［＃…］"},
             {"accent", "〔…〕"},
             {"headings", "大見出し, 中見出し, 小見出し"},
             {"chapters", "第一章, 第1話, 第三回, 序章, 終章, プロローグ, エピローグ, Chapter 3"}});
}

// What the command line asks the book command for.
struct BookRequest {
  // The arguments that are not options; exactly one is left once ReadBookOptions lets the command
  // go on.
  std::vector<std::string> files;
  // Empty means standard output. An empty name given with -o is refused, so emptiness has no
  // second meaning.
  std::string output;
  book::BookOptions options;
};

// Gives nothing and sets `columns` when the width is good; otherwise reports wrong usage, returns
// its exit status and leaves `columns` as it was.
std::optional<int> ParseWidth(const std::string& typed, int& columns) {
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it on success, so an older error would look
  // like a bad width.
  errno = 0;
  const long value = std::strtol(typed.c_str(), &end, 10);
  // Each test catches a different input: an empty string would parse as 0, "60x" stops at the x, a
  // number too long for a long sets errno, and 1 or 1001 lies outside the limits.
  if (typed.empty() || *end != '\0' || errno != 0 || value < kLeastWidth || value > kMostWidth) {
    return UsageError("book", Fill(Tr("width '{width}' is not a number of columns from {least} "
                                      "to {most}"),
                                   {{"width", Safe(typed)},
                                    {"least", std::to_string(kLeastWidth)},
                                    {"most", std::to_string(kMostWidth)}}));
  }
  columns = static_cast<int>(value);
  return std::nullopt;
}

// Reads the options into `request`; the exit status when the command ends there (help, wrong
// usage), nothing when it goes on.
std::optional<int> ReadBookOptions(int argc, char** argv, BookRequest& request) {
  // The last member of each entry is the id that the switch below tests; the empty entry ends the
  // table.
  static const option kOptions[] = {{"output", required_argument, nullptr, 'o'},
                                    {"width", required_argument, nullptr, 'w'},
                                    {"ruby", required_argument, nullptr, kRuby},
                                    {"chapters", required_argument, nullptr, kChapters},
                                    {"help", no_argument, nullptr, kHelp},
                                    {}};
  for (const ParsedOption& option :
       ParseOptions("book", argc, argv, "o:w:h", kOptions, request.files)) {
    // Values are stored as they come, so of two widths the later one stands. Help returns from
    // inside the loop, before the count of books is checked, and so needs no book named.
    switch (option.id) {
      case '?':
        return kExitUsage;
      case kHelp:
        return ShowHelp(BookHelp());
      case 'o':
        if (option.value.empty()) return EmptyOutputName("book");
        request.output = option.value;
        break;
      case 'w':
        if (const std::optional<int> ended = ParseWidth(option.value, request.options.columns)) {
          return ended;
        }
        break;
      case kRuby:
        // Upper and lower case count the same, so "Paren" is taken too; the message for an unknown
        // form shows the value as it was typed.
        if (LowerCase(option.value) == "drop") {
          request.options.ruby = book::Ruby::kDrop;
        } else if (LowerCase(option.value) == "paren") {
          request.options.ruby = book::Ruby::kParen;
        } else {
          return UsageError("book", Fill(Tr("unknown ruby form '{ruby}': drop or paren"),
                                         {{"ruby", Safe(option.value)}}));
        }
        break;
      case kChapters:
        // Kept as typed here; OptionsFailure judges the pattern after the loop.
        request.options.chapters = option.value;
        break;
      default:
        break;
    }
  }
  if (request.files.size() != 1) {
    return UsageError("book",
                      request.files.empty() ? Tr("no book named") : Tr("one book at a time"));
  }
  // Asked before the pattern is checked, so that a system unable to do the work ends with the
  // failure status and is not blamed on the user's pattern as wrong usage.
  if (const std::string missing = book::SystemFailure(); !missing.empty()) {
    Complain(Fill(Tr("cannot make books into stories here: {cause}"), {{"cause", Safe(missing)}}));
    return kExitFailure;
  }
  if (const std::string failure = book::OptionsFailure(request.options); !failure.empty()) {
    return UsageError("book",
                      Fill(Tr("bad chapter pattern '{pattern}': {cause}"),
                           {{"pattern", Safe(request.options.chapters)}, {"cause", failure}}));
  }
  return std::nullopt;
}

// The story's lines for a terminal: each made safe to show.
void ForTerminal(std::u16string_view lines, std::string& shown) {
  // TerminalSafe would show a line feed as ^J, so the text is split at its line feeds and each is
  // put back after its line. The text has to end with a line feed, because the next start is
  // counted from the one found.
  for (std::size_t start = 0; start < lines.size();) {
    const std::size_t end = lines.find(u'\n', start);
    shown += terminaltext::TerminalSafe(lines.substr(start, end - start));
    shown += '\n';
    start = end + 1;
  }
}

// How the story's lines are written where they go: the .tvn for a name ending in .tvn, made
// safe for a terminal, else UTF-8 as they are.
book::FormLines FormFor(const std::string& output) {
  // The name decides first: "a.tvn" gets the encoded script and "a.txt" plain UTF-8. The terminal
  // is asked about only when no name was given.
  if (!output.empty() && storyfiles::IsScriptName(output)) {
    // Every line fits the strip, far below the longest line a .tvn holds.
    return [](std::u16string_view lines, std::string& bytes) {
      bytes = storyfiles::EncodeStoryText(lines).script;
    };
  }
  // Standard output sent to a file or a pipe is no terminal, so it gets the story's characters
  // unchanged.
  if (output.empty() && isatty(STDOUT_FILENO)) return ForTerminal;
  return [](std::u16string_view lines, std::string& bytes) { bytes = utf8::Utf8Of(lines); };
}

}  // namespace

// The story goes where it goes a piece at a time as it is made, in a few megabytes whatever the
// book's size: the output named, through storyfiles' one rule, or standard output.
int RunBook(int argc, char** argv) {
  BookRequest request;
  if (const std::optional<int> ended = ReadBookOptions(argc, argv, request)) return *ended;
  const std::string& path = request.files.front();
  const std::string& output = request.output;
  // Taken before any output is opened, and handed both to the refusal check and to Open, so that
  // the output can be compared with the book by more than its name.
  const storyfiles::FileIdentity input = storyfiles::IdentityOf(path);
  if (OutputRefused(output, input, path)) return kExitFailure;
  std::string bytes;
  // The whole book is in memory before the output is opened, so an unreadable book ends the
  // command without touching the output.
  if (const storyfiles::FileResult read = storyfiles::ReadWholeFile(path, bytes); !read) {
    Complain(ReadFailure(path, read.error));
    return kExitFailure;
  }
  // Stays unopened when the story goes to standard output; every later use of it depends on
  // `output` not being empty.
  storyfiles::OutputFile named;
  if (output.empty()) {
    storyfiles::WidenPipe(STDOUT_FILENO);
  } else if (const storyfiles::FileResult opened = named.Open(output, input); !opened) {
    Complain(WriteFailure(output, opened.error, path));
    return kExitFailure;
  }
  int writeError = 0;
  // The options were found good above, so a failure here is ICU's own.
  const std::string failure = book::MakeBookStoryPieces(
      bytes, request.options, FormFor(output), [&](std::string_view piece) {
        // Both ways of writing give 0 for success and an error number otherwise. The number is
        // kept outside the lambda because the story maker is told only whether the piece was
        // written, while the message below needs the cause.
        writeError =
            output.empty() ? storyfiles::WriteAll(STDOUT_FILENO, piece) : named.Write(piece).error;
        return writeError == 0;
      });
  // Looked at before the write error, and returning here skips Commit. Standard output may already
  // hold the first pieces by then.
  if (!failure.empty()) {
    Complain(Fill(Tr("cannot make books into stories here: {cause}"), {{"cause", Safe(failure)}}));
    return kExitFailure;
  }
  // Commit comes only after the story is made and its pieces are written. It can fail where each
  // write succeeded, as when a full disk is found by the flush, so its error counts like a
  // write's.
  if (writeError == 0 && !output.empty()) writeError = named.Commit().error;
  if (writeError != 0) {
    Complain(output.empty() ? StandardOutputFailure(writeError)
                            : WriteFailure(output, writeError, path));
    return kExitFailure;
  }
  return kExitOk;
}

}  // namespace tessivel
