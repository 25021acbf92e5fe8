// map: a picture of the story, where each jump and choice leads and where the story ends.

#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "storyfiles/output_file.h"
#include "storyfiles/story_files.h"
#include "storyfiles/story_input.h"
#include "tessivel/app/commands.h"
#include "tessivel/app/options.h"
#include "tessivel/map/map_dot.h"
#include "tessivel/map/map_render.h"
#include "tessivel/map/story_map.h"
#include "tessivel/translation/translation.h"

namespace tessivel {
namespace {

constexpr int kHelp = 'h';
constexpr int kLayout = 'L';

std::string MapHelp() {
  return Paragraphs(
      {Tr("Usage: tessivel map [OPTION]... FILE\n"
          "Draw a map of the story (a .tvn, or a story text read as tessconv reads it) with\n"
          "Graphviz: a node for the beginning and for each stretch of lines that a jump or choice\n"
          "leads to, named by its target, and a red octagon where the story stops (END, a target\n"
          "that begins no line, no more lines). Choices are labelled with their digit, jumps on a\n"
          "flag with the flag and on or off, and reading on into the next stretch is dashed. What\n"
          "no reader is ever shown is greyed in the box \"never shown\", and the findings of\n"
          "'tessivel check' stand on their nodes.\n"),
       Tr("  -o, --output=FILE    write to FILE (replaced whole) instead of standard output\n"
          "  -f, --format=FORMAT  dot (Graphviz text), svg or png; by default the name of the\n"
          "                       output tells (.dot or .gv, .svg, .png; any other extension\n"
          "                       is refused), else dot\n"
          "      --layout=ENGINE  Graphviz layout for svg and png: dot, sfdp, neato, fdp, twopi\n"
          "                       or circo; by default dot, and for more than 300 nodes sfdp\n"
          "                       unless the map reads nearly straight on (an SVG);\n"
          "                       a map of more than 20000 nodes is drawn only when asked\n"
          "  -h, --help           show this help and exit\n"),
       Tr("Exit status: 0 the map written, 1 the story unreadable or the map not written, 2 wrong\n"
          "usage.\n")});
}

bool ParseFormat(const std::string& typed, MapFormat& format) {
  const std::string name = LowerCase(typed);
  if (name == "dot" || name == "gv") {
    format = MapFormat::kDot;
  } else if (name == "svg") {
    format = MapFormat::kSvg;
  } else if (name == "png") {
    format = MapFormat::kPng;
  } else {
    return false;
  }
  return true;
}

// The format an output's name asks for: dot for a name with no extension (/dev/stdout), the
// extension's for one of the formats, and nothing for any other extension, which would only
// put DOT text in a file whose name promises a picture of another kind.
std::optional<MapFormat> FormatOfName(const std::string& path, std::string& extension) {
  MapFormat format = MapFormat::kDot;
  const std::size_t dot = path.rfind('.');
  const std::size_t slash = path.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return format;
  extension = path.substr(dot);
  if (!ParseFormat(extension.substr(1), format)) return std::nullopt;
  return format;
}

bool IsLayout(std::string_view name) {
  for (const std::string_view known : {"dot", "sfdp", "neato", "fdp", "twopi", "circo"}) {
    if (name == known) return true;
  }
  return false;
}

// What the command line asks the map command for.
struct MapRequest {
  std::vector<std::string> files;
  std::string output;
  std::string layout;  // empty: chosen by the map's size
  MapFormat format = MapFormat::kDot;
};

// The exit status of a wrong usage that the options alone do not show; nothing when the request
// can be carried out.
std::optional<int> RefusedUsage(const MapRequest& request) {
  if (request.files.size() != 1) {
    return UsageError("map",
                      request.files.empty() ? Tr("no story named") : Tr("one story at a time"));
  }
  // A picture's bytes would only garble the terminal.
  if (request.format == MapFormat::kPng && request.output.empty() && isatty(STDOUT_FILENO)) {
    return UsageError("map", Tr("a PNG is not written to a terminal; give -o FILE"));
  }
  return std::nullopt;
}

// Reads the options into `request`; the exit status when the command ends there (help, wrong
// usage), nothing when it goes on.
std::optional<int> ReadMapOptions(int argc, char** argv, MapRequest& request) {
  static const option kOptions[] = {{"output", required_argument, nullptr, 'o'},
                                    {"format", required_argument, nullptr, 'f'},
                                    {"layout", required_argument, nullptr, kLayout},
                                    {"help", no_argument, nullptr, kHelp},
                                    {}};
  bool formatGiven = false;
  for (const ParsedOption& option :
       ParseOptions("map", argc, argv, "o:f:h", kOptions, request.files)) {
    switch (option.id) {
      case '?':
        return kExitUsage;
      case kHelp:
        return ShowHelp(MapHelp());
      case 'o':
        if (option.value.empty()) return EmptyOutputName("map");
        request.output = option.value;
        break;
      case 'f':
        if (!ParseFormat(option.value, request.format)) {
          return UsageError(
              "map", Fill(Tr("unknown format '{format}'"), {{"format", Safe(option.value)}}));
        }
        formatGiven = true;
        break;
      case kLayout:
        if (!IsLayout(option.value)) {
          return UsageError(
              "map", Fill(Tr("unknown layout '{layout}'"), {{"layout", Safe(option.value)}}));
        }
        request.layout = option.value;
        break;
      default:
        break;
    }
  }
  if (!formatGiven && !request.output.empty()) {
    std::string extension;
    const std::optional<MapFormat> named = FormatOfName(request.output, extension);
    if (!named) {
      return UsageError("map", Fill(Tr("the output's name ends in '{extension}', which is none of "
                                       "the map's formats: name it .dot, .gv, .svg or .png, or "
                                       "give -f FORMAT"),
                                    {{"extension", Safe(extension)}}));
    }
    request.format = *named;
  }
  return RefusedUsage(request);
}

// `bytes`, the map's DOT text, drawn as the request asks; false, with the reason told, when the
// map is too large to draw unasked or Graphviz cannot draw it.
bool Draw(const StoryMap& map, const std::string& path, const MapRequest& request,
          std::string& bytes) {
  if (request.layout.empty() && map.nodes.size() > kLargestDrawnMap) {
    Complain(Safe(path) + ": " +
             Fill(Tr("the map has {nodes} nodes, more than are drawn by default ({largest}): "
                     "give --layout=sfdp to draw it all the same, or -f dot for its text"),
                  {{"nodes", std::to_string(map.nodes.size())},
                   {"largest", std::to_string(kLargestDrawnMap)}}));
    return false;
  }
  const std::string_view layout =
      request.layout.empty() ? LayoutFor(map, request.format) : std::string_view(request.layout);
  RenderedMap rendered = RenderMap(bytes, request.format, layout);
  if (rendered.crashed) {
    if (const std::optional<std::string_view> other = FallbackLayout(layout)) {
      // One line, and the map still comes: the reader asked for a map, not for this layout.
      Complain(Safe(path) + ": " +
               Fill(Tr("{cause}; the map is drawn by {layout} instead"),
                    {{"cause", Safe(rendered.error)}, {"layout", std::string(*other)}}));
      rendered = RenderMap(bytes, request.format, *other);
    }
  }
  if (!rendered.ok) {
    Complain(Safe(path) + ": " +
             Fill(Tr("cannot draw the map: {cause}"), {{"cause", Safe(rendered.error)}}));
    return false;
  }
  bytes = std::move(rendered.bytes);
  return true;
}

}  // namespace

int RunMap(int argc, char** argv) {
  MapRequest request;
  if (const std::optional<int> ended = ReadMapOptions(argc, argv, request)) return *ended;
  const std::string& path = request.files.front();
  const std::string& output = request.output;
  const storyfiles::FileIdentity input = storyfiles::IdentityOf(path);
  if (OutputRefused(output, input, path)) return kExitFailure;
  storyfiles::StoryText story;
  if (const int error = storyfiles::ReadStoryFile(path, story); error != 0) {
    Complain(ReadFailure(path, error));
    return kExitFailure;
  }
  const StoryMap map = MapStory(story.script, story.characters);
  std::string bytes = MapDot(map, path);
  if (request.format != MapFormat::kDot && !Draw(map, path, request, bytes)) return kExitFailure;
  return WriteResult(output, bytes, input, path);
}

}  // namespace tessivel
