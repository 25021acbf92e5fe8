// tessivel map driven by random stories. The map must cover every line with its stretches, in
// order, each edge joining nodes that are there; every way on that the real engine takes from a
// stretch (StepScript and ChooseItem, from every flag value) must be an edge of that stretch to
// the node of the line the engine goes to, or to the end where it stops; and the DOT must read
// back in Graphviz with every node and edge. A small map is drawn too, as the map command draws
// it (in a child process, whose death leaves this one standing), and its SVG must be XML: UTF-8 of
// the characters XML allows, every `&` beginning a reference, whatever the text and title hold.
#include <graphviz/cgraph.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/list_item.h"
#include "engine/stepping.h"
#include "engine/story_state.h"
#include "engine/title_sink.h"
#include "fuzz/fuzz_check.h"
#include "tessivel/check/script_map.h"
#include "tessivel/map/map_dot.h"
#include "tessivel/map/map_render.h"
#include "tessivel/map/story_map.h"
#include "utf8/utf8.h"

namespace {

using tessivel::MapEdge;
using tessivel::MapNode;

// Pieces that stories are made of, so that random stories hold labels, jumps, choices and flag
// words that find each other.
constexpr std::array<std::u16string_view, 32> kPieces{
    u"\r\n", u"\r\n", u"\r\n", u"\r\n",   u"\r",        u"\n",          u" ",   u"[a]",
    u"[b]",  u"[a",   u"[b]",  u"??",     u"::",        u">>",          u">>A", u">>B",
    u">>d",  u",",    u",",    u"AON",    u"AOFF",      u"BON",         u"END", u"x",
    u"\"",   u"\\",   u"\x1b", u"\u3042", u"&lt;b&gt;", u"&#1;\uFFFE&", u"[c]", u"[c"};

constexpr std::size_t kLongestStory = 4096;

// Small maps of inputs whose length is a multiple of kDrawnEvery are drawn: a child process and a
// layout take some 30 ms under the sanitizers, forty times the rest of the target, which thus keeps
// most of its pace.
constexpr std::size_t kLargestDrawn = 16;
constexpr std::size_t kDrawnEvery = 16;

std::u16string StoryOf(const std::uint8_t* data, std::size_t size) {
  std::u16string story;
  if (size == 0) return story;
  if (data[0] % 2 == 1) {  // raw UTF-16 units, low byte first
    for (std::size_t i = 1; i + 1 < size && story.size() < kLongestStory; i += 2) {
      story.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8));
    }
  } else {
    for (std::size_t i = 1; i < size && story.size() < kLongestStory; ++i) {
      story += kPieces[data[i] % kPieces.size()];
    }
  }
  return story;
}

// A jump on a flag must be the edge of the flag's state as the step left it (the line's own
// command words come first).
bool FlagFits(const MapEdge& edge, const engine::StoryState& state) {
  const std::int16_t flags[] = {state.FlagA, state.FlagB, state.FlagC, state.FlagD, state.FlagE};
  const bool on = flags[edge.number] == engine::kFlagOn;
  return edge.kind == (on ? MapEdge::Kind::kFlagOn : MapEdge::Kind::kFlagOff);
}
bool ReadsOn(const MapEdge& edge, const engine::StoryState& state) {
  return edge.kind == MapEdge::Kind::kReadOn ||
         ((edge.kind == MapEdge::Kind::kFlagOn || edge.kind == MapEdge::Kind::kFlagOff) &&
          FlagFits(edge, state));
}
bool Jumps(const MapEdge& edge, const engine::StoryState& state) {
  return edge.kind == MapEdge::Kind::kJump ||
         ((edge.kind == MapEdge::Kind::kFlagOn || edge.kind == MapEdge::Kind::kFlagOff) &&
          FlagFits(edge, state));
}
bool Chooses(const MapEdge& edge, const engine::StoryState&) {
  return edge.kind == MapEdge::Kind::kChoice;
}

// Whether `svg` is text an XML parser takes: well-formed UTF-8 of the characters XML allows, each
// `&` beginning an entity XML knows or a reference to an allowed character.
bool XmlText(std::string_view svg) {
  if (!utf8::IsWellFormedUtf8(svg)) return false;
  const std::u16string text = utf8::Utf16Of(svg);
  const auto allowed = [](char32_t cp) {
    return cp == u'\t' || cp == u'\n' || cp == u'\r' || (cp >= 0x20 && cp <= 0xD7FF) ||
           (cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF);
  };
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t at = i;
    const char32_t cp = utf8::NextCodePoint(text, i);
    if (!allowed(cp)) return false;
    if (cp != u'&') continue;
    const std::size_t end = text.find(u';', at);
    if (end == std::u16string::npos) return false;
    const std::u16string_view name = std::u16string_view(text).substr(at + 1, end - at - 1);
    if (name == u"amp" || name == u"lt" || name == u"gt" || name == u"quot" || name == u"apos") {
      continue;
    }
    const bool hex = name.starts_with(u"#x");
    if (!name.starts_with(u"#") || name.size() < (hex ? 3U : 2U)) return false;
    char32_t referred = 0;
    for (const char16_t digit : name.substr(hex ? 2 : 1)) {
      int value = -1;
      if (digit >= u'0' && digit <= u'9') value = digit - u'0';
      if (hex && digit >= u'a' && digit <= u'f') value = digit - u'a' + 10;
      if (hex && digit >= u'A' && digit <= u'F') value = digit - u'A' + 10;
      if (value < 0 || referred > 0x10FFFF) return false;
      referred = referred * (hex ? 16 : 10) + static_cast<char32_t>(value);
    }
    if (!allowed(referred)) return false;
  }
  return true;
}

struct NoTitle : engine::TitleSink {
  void SetTitle(std::u16string_view) override {}
};

class Walker {
 public:
  Walker(const std::u16string& script, const tessivel::StoryMap& map)
      : m_script(script), m_lines(script), m_map(map), m_nodeOfLine(m_lines.LineCount() + 1, 0) {
    for (std::size_t i = 0; i < map.nodes.size(); ++i) {
      const MapNode& node = map.nodes[i];
      if (node.kind != MapNode::Kind::kBeginning && node.kind != MapNode::Kind::kStretch) continue;
      for (std::size_t line = node.firstLine; line <= node.lastLine && line != 0; ++line) {
        m_nodeOfLine[line] = i;
      }
    }
  }

  // Whether an edge of a fitting kind leads from `from` to the node the engine reaches at the
  // 1-based position `pos`: the stretch holding that line, or no more lines behind the last.
  bool HasEdge(std::size_t from, std::int32_t pos, const engine::StoryState& state,
               bool (*fits)(const MapEdge&, const engine::StoryState&)) const {
    const std::size_t line = pos <= 0 ? 0 : m_lines.LineAt(static_cast<std::size_t>(pos - 1));
    for (const MapEdge& edge : m_map.edges) {
      if (edge.from != from || !fits(edge, state)) continue;
      const MapNode& to = m_map.nodes[edge.to];
      if (line == 0 ? to.kind == MapNode::Kind::kNoMoreLines : edge.to == m_nodeOfLine[line]) {
        return true;
      }
    }
    return false;
  }

  void CheckStop(std::size_t from, std::size_t line) const {
    for (const MapEdge& edge : m_map.edges) {
      if (edge.from != from) continue;
      const MapNode& to = m_map.nodes[edge.to];
      if (to.kind == MapNode::Kind::kMissing) return;
      if (to.kind == MapNode::Kind::kEnd && to.firstLine == line) return;
    }
    CHECK(!"an edge of the stretch ends where the engine stops");
  }

  // Reads the stretch from its first line with the flags `flags`, as the window would.
  void Walk(std::size_t from, unsigned flags) const {
    const MapNode& node = m_map.nodes[from];
    engine::StoryState state;
    state.ScriptText = m_script;
    std::int16_t* all[] = {&state.FlagA, &state.FlagB, &state.FlagC, &state.FlagD, &state.FlagE};
    for (unsigned f = 0; f < 5; ++f)
      *all[f] = (flags >> f) & 1 ? engine::kFlagOn : engine::kFlagOff;
    NoTitle title;
    state.ScriptPos = static_cast<std::int32_t>(m_lines.StartOf(node.firstLine) + 1);
    for (std::size_t line = node.firstLine; line <= node.lastLine; ++line) {
      CHECK(m_lines.LineAt(static_cast<std::size_t>(state.ScriptPos - 1)) == line);
      const auto lineEnd = static_cast<std::int32_t>(m_lines.EndOf(line) + 1);
      const std::int32_t next = engine::StepScript(state, title);
      const bool last = line == node.lastLine;
      if (state.IsChoicePending()) {
        CHECK(last);
        for (int digit = 0; digit < 5; ++digit) {
          const std::u16string item = engine::ListItem(state.ChoiceList, digit);
          if (item.empty()) continue;
          const std::int32_t found = engine::FindTarget(m_script, item);
          if (found == 0) {
            CheckStop(from, line);
            continue;
          }
          const auto landing = found + 2 + static_cast<std::int32_t>(item.size());
          CHECK(HasEdge(from, landing, state, Chooses));
        }
        return;
      }
      if (next == 0) {
        CHECK(last);
        CheckStop(from, line);
        return;
      }
      if (next == lineEnd + 2) {  // on with the next line
        if (!last) {
          state.ScriptPos = next;
          continue;
        }
        // A jump to the CR of an empty next line comes back as the next line's start too, and
        // reads the same: an empty title, then the line behind it.
        CHECK(HasEdge(from, next, state, ReadsOn) || HasEdge(from, next + 2, state, Jumps));
        return;
      }
      CHECK(last);  // a jump: to the CR in front of its target line
      CHECK(HasEdge(from, next + 2, state, Jumps));
      return;
    }
  }

 private:
  const std::u16string& m_script;
  tessivel::ScriptMap m_lines;
  const tessivel::StoryMap& m_map;
  std::vector<std::size_t> m_nodeOfLine;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::u16string script = StoryOf(data, size);
  const tessivel::StoryMap map = tessivel::MapStory(script);
  const tessivel::ScriptMap lines(script);

  // The stretches cover the lines in order, the beginning first.
  std::size_t next = 1;
  for (const MapNode& node : map.nodes) {
    if (node.kind != MapNode::Kind::kBeginning && node.kind != MapNode::Kind::kStretch) continue;
    CHECK((node.kind == MapNode::Kind::kBeginning) == (next == 1));
    if (lines.LineCount() == 0) break;
    CHECK(node.firstLine == next && node.lastLine >= node.firstLine);
    next = node.lastLine + 1;
  }
  CHECK(lines.LineCount() == 0 || next == lines.LineCount() + 1);
  for (const MapEdge& edge : map.edges) {
    CHECK(edge.from < map.nodes.size() && edge.to < map.nodes.size());
  }
  for (const MapNode& node : map.nodes) {
    for (const std::size_t finding : node.findings) CHECK(finding < map.findings.size());
  }

  const Walker walker(script, map);
  for (std::size_t i = 0; i < map.nodes.size() && lines.LineCount() > 0; ++i) {
    const MapNode::Kind kind = map.nodes[i].kind;
    if (kind != MapNode::Kind::kBeginning && kind != MapNode::Kind::kStretch) continue;
    for (unsigned flags = 0; flags < 32; ++flags) walker.Walk(i, flags);
  }

  const std::string dot = tessivel::MapDot(map, "story&#1;&lt;\xEF\xBF\xBE\x01\xFF");
  const std::unique_ptr<Agraph_t, int (*)(Agraph_t*)> graph(agmemread(dot.c_str()), agclose);
  CHECK(graph != nullptr);
  CHECK(static_cast<std::size_t>(agnnodes(graph.get())) == map.nodes.size());
  CHECK(static_cast<std::size_t>(agnedges(graph.get())) == map.edges.size());

  if (map.nodes.size() <= kLargestDrawn && size % kDrawnEvery == 0) {
    tessivel::RenderedMap svg = tessivel::RenderMap(dot, tessivel::MapFormat::kSvg, "dot");
    if (svg.crashed) svg = tessivel::RenderMap(dot, tessivel::MapFormat::kSvg, "sfdp");
    CHECK(!svg.ok || XmlText(svg.bytes));
  }
  return 0;
}
