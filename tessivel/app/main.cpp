// tessivel: the story author's tool. Checks stories, decodes and encodes .tvn files and reads a
// story in a terminal, with the engine and codec that tessplay and tessconv use.

#include <malloc.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "terminaltext/standard_error.h"
#include "tessivel/app/commands.h"
#include "tessivel/app/options.h"
#include "tessivel/check/near_words.h"
#include "tessivel/translation/language.h"
#include "tessivel/translation/translation.h"

namespace {

using tessivel::Fill;
using tessivel::Paragraphs;
using tessivel::Tr;

std::string Usage() {
  return Paragraphs(
      {Tr("Usage: tessivel COMMAND [OPTION]... FILE...\n"
          "The story author's tool for Tessivel stories (.txt story texts and .tvn files).\n"),
       Tr("Commands:\n"
          "  book BOOK.txt   make a book (a novel as text) into a story read line by line\n"
          "  check FILE...   report what would stop a story or do other than written\n"
          "  decode FILE.tvn write the story text of a .tvn\n"
          "  encode FILE.txt write the .tvn beside a story text, as tessconv does\n"
          "  map FILE        draw a map of the story with Graphviz (DOT, SVG or PNG)\n"
          "  play FILE       read a story in this terminal (Down, Up, 1 to 5, Space, q)\n"),
       Tr("  -h, --help      show this help and exit\n"
          "  -V, --version   show the version and exit\n"),
       Tr("'tessivel COMMAND --help' describes a command. Exit status: 0 success, 1 findings or\n"
          "failure, 2 wrong usage.\n")});
}

const std::vector<std::string_view> kCommands = {"book",   "check", "decode",
                                                 "encode", "map",   "play"};

// The command named first, with its arguments from its own name on, as getopt expects argv[0].
int RunCommand(std::string_view command, int argc, char** argv) {
  if (command == "book") return tessivel::RunBook(argc, argv);
  if (command == "check") return tessivel::RunCheck(argc, argv);
  if (command == "decode") return tessivel::RunDecode(argc, argv);
  if (command == "encode") return tessivel::RunEncode(argc, argv);
  if (command == "map") return tessivel::RunMap(argc, argv);
  if (command == "play") return tessivel::RunPlay(argc, argv);
  // A command a letter off is told as a misspelt command word is: "chek" asks after check.
  std::vector<std::string> near;
  for (const std::string_view word : tessivel::check::NearWords(command, kCommands)) {
    near.emplace_back(word);
  }
  std::string unknown = Fill(Tr("unknown command '{command}'"), {{"command", command}});
  if (!near.empty()) unknown += " (" + tessivel::check::AskedAfter(near) + ")";
  terminaltext::SayOnStandardError("tessivel: " + unknown + "\n" + Tr("Try 'tessivel --help'.") +
                                   "\n");
  return tessivel::kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  // One malloc arena for every thread: with one for each (64 MB of address space apiece), what a
  // memory limit lets through would depend on which thread asked first.
  mallopt(M_ARENA_MAX, 1);
  tessivel::UseAuthorsLanguage(TESSIVEL_LOCALE_DIR);
  if (argc < 2) {
    terminaltext::SayOnStandardError(Usage());
    return tessivel::kExitUsage;
  }
  const std::string_view command = argv[1];
  if (command == "-h" || command == "--help") {
    return tessivel::ShowHelp(Usage());
  }
  if (command == "-V" || command == "--version") {
    std::printf("tessivel %s\n", TESSIVEL_VERSION);
    return tessivel::FlushStandardOutput(tessivel::kExitOk);
  }
  // Memory that runs out anywhere in a command (reading, decoding, checking, playing) ends it
  // with a message and the failure status, the terminal given back as it was, never an abort.
  try {
    return RunCommand(command, argc - 1, argv + 1);
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  // Written into a buffer of its own: no memory may be left to take.
  std::array<char, 512> line{};
  std::snprintf(line.data(), line.size(), "tessivel %.*s: %s\n", static_cast<int>(command.size()),
                command.data(),
                Tr("out of memory: the story needs more memory than this process may use"));
  terminaltext::SayOnStandardError(line.data());
  return tessivel::kExitFailure;
}
