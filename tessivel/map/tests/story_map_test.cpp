// The map of a story: its DOT text is the behaviour (the nodes, the edges, their labels and the
// findings on them), so small stories are compared with it whole; the drawing itself is
// Graphviz's, and is checked for what it must hold.
#include "tessivel/map/story_map.h"

#include <graphviz/cgraph.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tessivel/map/map_dot.h"
#include "tessivel/map/map_render.h"
#include "tests/support/nine_lines.h"

namespace {

std::string DotOf(std::u16string_view script) {
  return tessivel::MapDot(tessivel::MapStory(script), "story.txt");
}

constexpr std::string_view kHead =
    "digraph story {\n"
    "  graph [label=\"story.txt\\n\", labelloc=t, fontname=\"sans-serif\", fontsize=12];\n"
    "  node [shape=box, style=rounded, fontname=\"sans-serif\", fontsize=10];\n"
    "  edge [fontname=\"sans-serif\", fontsize=10];\n";

constexpr std::string_view kNeverShown =
    "  subgraph cluster_never_shown {\n"
    "    graph [label=\"never shown\", style=filled, fillcolor=grey95, color=grey70, "
    "fontcolor=grey45];\n";

struct MapCase {
  const char* name;
  std::u16string script;
  std::string expected;  // what follows the head
};

void PrintTo(const MapCase& story, std::ostream* out) { *out << story.name; }

class WholeDot : public testing::TestWithParam<MapCase> {};

TEST_P(WholeDot, IsTheMapOfTheStory) {
  EXPECT_EQ(DotOf(GetParam().script), std::string(kHead) + GetParam().expected);
}

const MapCase kCases[] = {
    // A choice of two, a plain jump, the other way reading on into the jump's target (dashed), a
    // jump on flag A and two ends.
    {"NineLines", nine_lines::Script(),
     "  n0 [label=\"beginning\\nlines 1 to 3\\nA on\\n\\\"Morning.\\\"\\n\", "
     "style=\"rounded,bold\"];\n"
     "  n1 [label=\"[out]\\nlines 4 to 5\\n\\\"You go out.\\\"\\n\"];\n"
     "  n2 [label=\"[stay]\\nline 6\\nA off\\n\\\"You stay in.\\\"\\n\"];\n"
     "  n3 [label=\"[walk]\\nline 7\\n\\\"A fork.\\\"\\n\"];\n"
     "  n4 [label=\"[wet]\\nline 8\\n\\\"The road is wet.\\\"\\n\"];\n"
     "  n5 [label=\"[dry]\\nline 9\\n\\\"The road is dry.\\\"\\n\"];\n"
     "  n6 [label=\"END\\nline 8\\n\", shape=octagon, style=bold, color=red3, fontcolor=red3];\n"
     "  n7 [label=\"END\\nline 9\\n\", shape=octagon, style=bold, color=red3, fontcolor=red3];\n"
     "  n0 -> n1 [label=\"1\"];\n"
     "  n0 -> n2 [label=\"2\"];\n"
     "  n1 -> n3;\n"
     "  n2 -> n3 [style=dashed];\n"
     "  n3 -> n4 [label=\"A on\"];\n"
     "  n3 -> n5 [label=\"A off\"];\n"
     "  n4 -> n6;\n"
     "  n5 -> n7;\n"
     "}\n"},
    // A target that begins no line ends the story in a marked node, with the checker's error on
    // the jump's node; the line behind it is never shown, nor the end it runs off into.
    {"MissingTargetAndNeverShown", u"Start. >> [gone]\r\n[lost]Nobody comes here.\r\n",
     "  n0 [label=\"beginning\\nline 1\\n\\\"Start.\\\"\\n1:11: error: jump target \\\"[gone]\\\" "
     "begins no line: the\\lstory stops at \\\"Start.\\\"; a line it finds must begin with\\l"
     "exactly "
     "\\\"[gone]\\\", right behind the line break\\l\", style=\"rounded,bold\", "
     "color=red3, penwidth=2];\n"
     "  n2 [label=\"\\\"[gone]\\\"\\nbegins no line\\n\", shape=octagon, style=bold, color=red3, "
     "fontcolor=red3];\n" +
         std::string(kNeverShown) +
         "    n1 [label=\"[lost]\\nline 2\\n\\\"Nobody comes here.\\\"\\n2:1: warning: this line "
         "is never "
         "shown: no path from the\\lfirst line reaches it, whatever the choices and flags\\l\", "
         "color=grey60, fontcolor=grey45];\n"
         "    n3 [label=\"no more lines\\n\", shape=octagon, style=bold, color=grey60, "
         "fontcolor=grey45];\n"
         "  }\n"
         "  n0 -> n2;\n"
         "  n1 -> n3 [style=dashed, color=grey60, fontcolor=grey45];\n"
         "}\n"},
    // A jump on flag D whose off item is empty reads on with the next line; a choice skips its
    // empty digit; quotes and backslashes in the story stay text in the label (\N would name the
    // node).
    {"ReadOnAndEscapes",
     u"Begin.\r\n>>D [d],\r\nPlain.\r\n[d]Dee. :: END\r\nPick. ?? [a],,[b]\r\n"
     u"[a]A \"quoted\" \\N back\\slash. >> [d]\r\n[b]B\r\n",
     "  n0 [label=\"beginning\\nlines 1 to 2\\n\\\"Begin.\\\"\\n2:3: warning: nothing in this "
     "story "
     "switches flag D on:\\lthe story reads on with the next line unless a story\\lread before "
     "left flag D on\\l\", style=\"rounded,bold\", color=darkorange2, penwidth=2];\n"
     "  n1 [label=\"line 3\\n\\\"Plain.\\\"\\n\"];\n"
     "  n2 [label=\"[d]\\nline 4\\n\\\"Dee.\\\"\\n\"];\n"
     "  n6 [label=\"END\\nline 4\\n\", shape=octagon, style=bold, color=red3, fontcolor=red3];\n" +
         std::string(kNeverShown) +
         "    n3 [label=\"line 5\\n\\\"Pick.\\\"\\n5:1: warning: lines 5 to 7 are never shown: no "
         "path from\\lthe first line reaches them, whatever the choices and\\lflags\\l5:13: "
         "warning: choice 2 is empty: the digit 2 does\\lnothing\\l\", color=grey60, "
         "fontcolor=grey45];\n"
         "    n4 [label=\"[a]\\nline 6\\n\\\"A \\\"quoted\\\" \\\\N back\\\\slash.\\\"\\n\", "
         "color=grey60, fontcolor=grey45];\n"
         "    n5 [label=\"[b]\\nline 7\\n\\\"B\\\"\\n\", color=grey60, fontcolor=grey45];\n"
         "    n7 [label=\"no more lines\\n\", shape=octagon, style=bold, color=grey60, "
         "fontcolor=grey45];\n"
         "  }\n"
         "  n0 -> n2 [label=\"D on\"];\n"
         "  n0 -> n1 [label=\"D off\"];\n"
         "  n1 -> n2 [style=dashed];\n"
         "  n2 -> n6;\n"
         "  n3 -> n4 [label=\"1\", color=grey60, fontcolor=grey45];\n"
         "  n3 -> n5 [label=\"3\", color=grey60, fontcolor=grey45];\n"
         "  n4 -> n2 [color=grey60, fontcolor=grey45];\n"
         "  n5 -> n7 [style=dashed, color=grey60, fontcolor=grey45];\n"
         "}\n"},
    // A pending choice outweighs the end word on its line; two targets that find the same line
    // both name it; the end word cancels a jump, and only the end is drawn.
    {"ChoiceBeforeEndWordAndTwoNames",
     u"Q :: END ?? [a,[ab]\r\nBye. >> [a] :: END\r\n[ab]Both.\r\n",
     "  n0 [label=\"beginning\\nline 1\\n\\\"Q\\\"\\n1:13: warning: target \\\"[a\\\" matches "
     "only the beginning of\\lthe label \\\"[ab]\\\" of line 3: the reader sees "
     "\\\"b]Both.\\\"\\l\", style=\"rounded,bold\", color=darkorange2, penwidth=2];\n"
     "  n2 [label=\"[a\\n[ab]\\nline 3\\n\\\"Both.\\\"\\n\"];\n"
     "  n4 [label=\"no more lines\\n\", shape=octagon, style=bold, color=red3, "
     "fontcolor=red3];\n" +
         std::string(kNeverShown) +
         "    n1 [label=\"line 2\\n\\\"Bye.\\\"\\n2:1: warning: this line is never shown: no path "
         "from the\\lfirst line reaches it, whatever the choices and flags\\l2:6: warning: the "
         "jump \\\">> [a]\\\" is never taken: the end\\lword behind \\\"::\\\" stops the story "
         "first, and the title\\lshows \\\"Bye. >> [a]\\\"\\l\", color=grey60, "
         "fontcolor=grey45];\n"
         "    n3 [label=\"END\\nline 2\\n\", shape=octagon, style=bold, color=grey60, "
         "fontcolor=grey45];\n"
         "  }\n"
         "  n0 -> n2 [label=\"1\"];\n"
         "  n0 -> n2 [label=\"2\"];\n"
         "  n1 -> n3 [color=grey60, fontcolor=grey45];\n"
         "  n2 -> n4 [style=dashed];\n"
         "}\n"},
    // No line at all: the story runs off at once. Text behind the last line break (a .tvn can
    // end so) belongs to no node: its finding stands under the title.
    {"Empty", u"",
     "  n0 [label=\"beginning\\n\", style=\"rounded,bold\"];\n"
     "  n1 [label=\"no more lines\\n\", shape=octagon, style=bold, color=red3, fontcolor=red3];\n"
     "  n0 -> n1 [style=dashed];\n"
     "}\n"},
};

INSTANTIATE_TEST_SUITE_P(Stories, WholeDot, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<MapCase>& param) {
                           return std::string(param.param.name);
                         });

TEST(MapDot, TextBehindTheLastLineBreakStandsUnderTheTitle) {
  const std::string dot = DotOf(u"Only.\r\ntail");
  EXPECT_NE(dot.find("graph [label=\"story.txt\\n2: warning: text behind the last line break is "
                     "never shown: a line needs a line end\\n\""),
            std::string::npos)
      << dot;
}

// What Graphviz reads back from the DOT: the labels as the story holds them, control characters
// made visible, every node and edge there.
TEST(MapDot, GraphvizReadsTheLabelsAsWritten) {
  const std::u16string script = u"Begin.\r\n>> [x\"\\]\r\n[x\"\\]Esc \x1b[2J \"q\" \\G\r\n";
  const tessivel::StoryMap map = tessivel::MapStory(script);
  const std::string dot = tessivel::MapDot(map, R"(a "story"\.txt)");
  const std::unique_ptr<Agraph_t, int (*)(Agraph_t*)> graph(agmemread(dot.c_str()), agclose);
  ASSERT_NE(graph, nullptr) << dot;
  EXPECT_EQ(static_cast<std::size_t>(agnnodes(graph.get())), map.nodes.size());
  EXPECT_EQ(static_cast<std::size_t>(agnedges(graph.get())), map.edges.size());
  Agnode_t* target = agnode(graph.get(), const_cast<char*>("n1"), 0);
  ASSERT_NE(target, nullptr);
  EXPECT_STREQ(agget(target, const_cast<char*>("label")),
               "[x\"\\\\]\\nline 3\\n\"Esc ^[[2J \"q\" \\\\G\"\\n");
  EXPECT_STREQ(agget(graph.get(), const_cast<char*>("label")), "a \"story\"\\\\.txt\\n");
}

TEST(RenderMap, DrawsSvgAndPngInProcess) {
  const std::string dot = DotOf(u"Go? ?? [a]\r\n[a]Here. :: END\r\n");
  const tessivel::RenderedMap svg = tessivel::RenderMap(dot, tessivel::MapFormat::kSvg, "dot");
  ASSERT_TRUE(svg.ok) << svg.error;
  EXPECT_TRUE(svg.bytes.starts_with("<?xml")) << svg.bytes.substr(0, 80);
  for (const char* text : {">beginning<", ">[a]<", ">END<", ">1<"}) {
    EXPECT_NE(svg.bytes.find(text), std::string::npos) << text;
  }
  const tessivel::RenderedMap png = tessivel::RenderMap(dot, tessivel::MapFormat::kPng, "sfdp");
  ASSERT_TRUE(png.ok) << png.error;
  EXPECT_TRUE(png.bytes.starts_with("\x89PNG\r\n\x1a\n"));
}

// Graphviz's complaints come back as the failure's text, not on standard error.
TEST(RenderMap, ReportsWhatGraphvizSaid) {
  testing::internal::CaptureStderr();
  const tessivel::RenderedMap broken =
      tessivel::RenderMap("digraph {", tessivel::MapFormat::kSvg, "dot");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(broken.ok);
  EXPECT_NE(broken.error.find("syntax error"), std::string::npos) << broken.error;
}

struct DrawnAsWritten {
  const char* name;
  std::u16string line;  // the story's first line
  std::string title;    // the file name
  std::string svgText;  // what the SVG must hold for it, escaped as XML escapes it
};

void PrintTo(const DrawnAsWritten& story, std::ostream* out) { *out << story.name; }

class TextInTheSvg : public testing::TestWithParam<DrawnAsWritten> {};

// Graphviz reads entities in a label, and an SVG holding a character XML forbids does not parse:
// the map draws the text as written, and a character no SVG may hold as U+FFFD.
TEST_P(TextInTheSvg, IsDrawnAsWritten) {
  const DrawnAsWritten& story = GetParam();
  const std::string dot = tessivel::MapDot(
      tessivel::MapStory(story.line + u"\r\n>> [a]\r\n[a]End. :: END\r\n"), story.title);
  const tessivel::RenderedMap svg = tessivel::RenderMap(dot, tessivel::MapFormat::kSvg, "dot");
  ASSERT_TRUE(svg.ok) << svg.error;
  EXPECT_NE(svg.bytes.find(story.svgText), std::string::npos) << svg.bytes;
  for (const std::string_view forbidden : {"\xEF\xBF\xBE", "\xEF\xBF\xBF", "\x01"}) {
    EXPECT_EQ(svg.bytes.find(forbidden), std::string::npos) << svg.bytes;
  }
}

const DrawnAsWritten kTexts[] = {
    {"NamedEntity", u"&lt;b&gt; x", "story.txt", "&amp;lt;b&amp;gt; x"},
    {"NumberEntity", u"&#x41;&#65;", "story.txt", "&amp;#x41;&amp;#65;"},
    {"ControlEntity", u"A&#1;B", "story.txt", "A&amp;#1;B"},
    {"Ampersand", u"salt & pepper", "story.txt", "salt &amp; pepper"},
    {"NonCharacters", u"a\uFFFEb\uFFFFc", "story.txt", "a\uFFFD"},
    {"LoneSurrogate", std::u16string(u"a") + char16_t{0xD800} + u"b", "story.txt", "a\uFFFDb"},
    {"NonCharacterInTheName", u"Begin.", "a\xEF\xBF\xBE.txt", "a\uFFFD.txt"},
    {"EntityInTheName", u"Begin.", "&#1;&amp;.txt", "&amp;#1;&amp;amp;.txt"},
    {"MalformedName", u"Begin.", "a\xFF.txt", "a\uFFFD.txt"},
};

INSTANTIATE_TEST_SUITE_P(Texts, TextInTheSvg, testing::ValuesIn(kTexts),
                         [](const testing::TestParamInfo<DrawnAsWritten>& param) {
                           return std::string(param.param.name);
                         });

// The child that draws the map: whatever it gives comes back whole, past what a pipe holds at
// once; a child that dies is told apart from one that answered, with how it ended; what it prints
// on standard error goes nowhere.
TEST(RunApart, HandsBackAllOrTellsHowTheChildEnded) {
  const std::string large(3 << 20, 'x');
  const tessivel::ChildResult whole = tessivel::RunApart([&large] { return std::string(large); });
  EXPECT_TRUE(whole.started && whole.finished);
  EXPECT_EQ(whole.bytes, large);

  testing::internal::CaptureStderr();
  const tessivel::ChildResult aborted = tessivel::RunApart([]() -> std::string {
    std::fputs("free(): double free detected in tcache 2\n", stderr);
    std::abort();
  });
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(aborted.started);
  EXPECT_FALSE(aborted.finished);
  EXPECT_EQ(aborted.ending, "killed by signal SIGABRT");
  EXPECT_EQ(aborted.bytes, "");

  const tessivel::ChildResult exited = tessivel::RunApart([]() -> std::string { _exit(3); });
  EXPECT_FALSE(exited.finished);
  EXPECT_EQ(exited.ending, "ended with status 3");
}

TEST(RenderMap, FallsBackToSfdpAlone) {
  EXPECT_EQ(tessivel::FallbackLayout("dot"), "sfdp");
  EXPECT_EQ(tessivel::FallbackLayout("neato"), "sfdp");
  EXPECT_EQ(tessivel::FallbackLayout("sfdp"), std::nullopt);
}

// A story of `chapters` chapters, each going on to the next by a jump; the chapters named in
// `astray` offer a choice instead, of the next one or the chapter named beside it.
std::u16string Chapters(std::size_t chapters,
                        const std::vector<std::pair<std::size_t, std::size_t>>& astray) {
  std::string text = "Start. >> [c1]\r\n";
  for (std::size_t chapter = 1; chapter <= chapters; ++chapter) {
    const std::string next = "[c" + std::to_string(chapter + 1) + "]";
    text += "[c" + std::to_string(chapter) + "]A chapter.\r\n";
    std::string way = chapter == chapters ? "The end. :: END" : "On. >> " + next;
    for (const auto& [from, to] : astray) {
      if (from == chapter) way = "Which? ?? " + next + ",[c" + std::to_string(to) + "]";
    }
    text += way + "\r\n";
  }
  return {text.begin(), text.end()};
}

// The edges from a stretch to a stretch that do not go on to the next: back, to itself, across.
TEST(ShapeOf, CountsTheEdgesThatGoAnywhereButOn) {
  const tessivel::MapShape chain = tessivel::ShapeOf(tessivel::MapStory(Chapters(20, {})));
  EXPECT_EQ(chain.edges, 20U);  // the end word's edge leads to an end
  EXPECT_EQ(chain.astray, 0U);
  const tessivel::MapShape astray =
      tessivel::ShapeOf(tessivel::MapStory(Chapters(20, {{3, 1}, {5, 5}, {7, 12}})));
  EXPECT_EQ(astray.edges, 23U);
  EXPECT_EQ(astray.astray, 3U);
  EXPECT_EQ(astray.farthest, 4U);  // from chapter 7 over 8 to 11
}

// A small map is laid out by dot, a large one by dot only when it nearly reads straight on (at
// most one edge in kAstrayShare astray, none reaching over more than kNearReach stretches) and
// is not drawn as a PNG.
TEST(RenderMap, LayoutByTheMapsSizeAndShape) {
  const std::size_t large = 2 * tessivel::kLargestDotLayout;
  const std::size_t near = tessivel::kNearReach;
  const struct {
    const char* name;
    std::u16string story;
    std::string_view layout;
  } cases[] = {
      {"small, crossing", Chapters(50, {{3, 40}, {30, 2}, {10, 20}, {40, 41}}), "dot"},
      {"large, straight on", Chapters(large, {}), "dot"},
      {"large, a few short ways back",
       Chapters(large, {{100, 100 - near + 1}, {400, 400 + near + 1}}), "dot"},
      {"large, one way far back", Chapters(large, {{500, 2}}), "sfdp"},
      {"large, one way just too far", Chapters(large, {{500, 500 - near}}), "sfdp"},
      {"large, many short ways back",
       Chapters(large, {{10, 8}, {20, 18}, {30, 28}, {40, 38}, {50, 48}}), "sfdp"},
  };
  for (const auto& c : cases) {
    const tessivel::StoryMap map = tessivel::MapStory(c.story);
    EXPECT_EQ(tessivel::LayoutFor(map, tessivel::MapFormat::kSvg), c.layout)
        << c.name << ": " << map.nodes.size() << " nodes, " << tessivel::ShapeOf(map).astray
        << " astray";
    // A PNG by the size alone: dot's column of a long chain would be shrunk past reading.
    EXPECT_EQ(tessivel::LayoutFor(map, tessivel::MapFormat::kPng),
              map.nodes.size() <= tessivel::kLargestDotLayout ? "dot" : "sfdp")
        << c.name;
  }
}

}  // namespace
