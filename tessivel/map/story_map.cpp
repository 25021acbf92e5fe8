#include "tessivel/map/story_map.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>

#include "engine/line_parts.h"
#include "engine/list_item.h"
#include "tessivel/core/reachability.h"
#include "tessivel/core/script_map.h"

namespace tessivel {
namespace {

using View = std::u16string_view;

// Where a way on leads, before the nodes are numbered.
struct Destination {
  enum class Kind { kLine, kEnd, kMissing, kNoMoreLines } kind = Kind::kLine;
  std::size_t line = 0;  // the line it reaches, or the line of the end word
  std::u16string target;
};

struct Exit {
  MapEdge::Kind kind;
  int number;
  Destination to;
};

class Mapper {
 public:
  Mapper(View script, View authorText) : m_map(script), m_authorText(authorText) {}

  StoryMap Run() {
    const std::size_t count = m_map.LineCount();
    m_entry.assign(count + 2, false);
    m_names.resize(count + 1);
    m_exits.resize(count + 1);
    m_decides.assign(count + 1, false);
    if (count > 0) m_entry[1] = true;
    for (std::size_t line = 1; line <= count; ++line) ReadExits(line);

    std::vector<bool> reached = ReachedLines(m_map);
    StoryMap story;
    std::vector<std::size_t> nodeOfLine(count + 1, 0);
    // The stretches, in line order: one begins at each entry and runs to the line before the
    // next one.
    for (std::size_t line = 1; line <= count;) {
      MapNode node;
      node.kind = line == 1 ? MapNode::Kind::kBeginning : MapNode::Kind::kStretch;
      node.firstLine = line;
      node.names = std::move(m_names[line]);
      if (const engine::LineParts parts = engine::SplitLine(m_map.TextOf(line));
          node.names.empty() && parts.HasLabel()) {
        node.names.emplace_back(parts.label);
      }
      node.reached = false;
      std::size_t last = line;
      for (;; ++last) {
        nodeOfLine[last] = story.nodes.size();
        node.reached = node.reached || reached[last - 1];
        if (node.shown.empty()) node.shown = engine::SplitLine(m_map.TextOf(last)).display;
        if (last == count || m_entry[last + 1]) break;
      }
      node.lastLine = last;
      story.nodes.push_back(std::move(node));
      line = last + 1;
    }

    // The ends, each made once, where first named.
    std::map<std::u16string, std::size_t> missing;
    std::optional<std::size_t> noMore;
    const auto nodeFor = [&](const Destination& to, bool fromReached) -> std::size_t {
      std::size_t index = 0;
      switch (to.kind) {
        case Destination::Kind::kLine:
          return nodeOfLine[to.line];
        case Destination::Kind::kEnd: {
          MapNode end;
          end.kind = MapNode::Kind::kEnd;
          end.firstLine = end.lastLine = to.line;
          end.reached = false;
          story.nodes.push_back(std::move(end));
          index = story.nodes.size() - 1;
          break;
        }
        case Destination::Kind::kMissing: {
          auto [at, made] = missing.try_emplace(to.target, story.nodes.size());
          if (made) {
            MapNode lost;
            lost.kind = MapNode::Kind::kMissing;
            lost.names.push_back(to.target);
            lost.reached = false;
            story.nodes.push_back(std::move(lost));
          }
          index = at->second;
          break;
        }
        case Destination::Kind::kNoMoreLines:
          if (!noMore) {
            MapNode off;
            off.kind = MapNode::Kind::kNoMoreLines;
            off.reached = false;
            story.nodes.push_back(std::move(off));
            noMore = story.nodes.size() - 1;
          }
          index = *noMore;
          break;
      }
      story.nodes[index].reached = story.nodes[index].reached || fromReached;
      return index;
    };

    const std::size_t stretches = story.nodes.size();
    for (std::size_t from = 0; from < stretches; ++from) {
      const std::size_t last = story.nodes[from].lastLine;
      const bool fromReached = story.nodes[from].reached;
      if (m_decides[last]) {
        for (const Exit& exit : m_exits[last]) {
          story.edges.push_back({from, nodeFor(exit.to, fromReached), exit.kind, exit.number});
        }
        continue;
      }
      // The stretch ends because the next line begins another one, or the story runs out.
      const Destination next = last == count ? Destination{Destination::Kind::kNoMoreLines, 0, {}}
                                             : Destination{Destination::Kind::kLine, last + 1, {}};
      story.edges.push_back({from, nodeFor(next, fromReached), MapEdge::Kind::kReadOn, 0});
    }
    // A story with no line at all runs off at once.
    if (count == 0) {
      MapNode begin;
      begin.kind = MapNode::Kind::kBeginning;
      story.nodes.push_back(std::move(begin));
      story.edges.push_back(
          {0, nodeFor({Destination::Kind::kNoMoreLines, 0, {}}, true), MapEdge::Kind::kReadOn, 0});
    }

    CheckStory(m_map, std::move(reached), m_authorText,
               [&story](const Finding& finding) { story.findings.push_back(finding); });
    for (std::size_t i = 0; i < story.findings.size(); ++i) {
      const std::size_t line = story.findings[i].line;
      if (line >= 1 && line <= count) {
        story.nodes[nodeOfLine[line]].findings.push_back(i);
      } else {
        story.unplaced.push_back(i);
      }
    }
    return story;
  }

 private:
  // Where a jump or choice target leads: `pos` is the 0-based place the story reads on from.
  Destination Lead(std::u16string target, std::int32_t found, std::size_t pos) {
    if (found == 0) return {Destination::Kind::kMissing, 0, std::move(target)};
    const std::size_t line = m_map.LineAt(pos);
    if (line == 0) return {Destination::Kind::kNoMoreLines, 0, {}};
    if (std::find(m_names[line].begin(), m_names[line].end(), target) == m_names[line].end()) {
      m_names[line].push_back(target);
    }
    m_entry[line] = true;
    return {Destination::Kind::kLine, line, {}};
  }

  // A jump's target: the step after the jump reads the empty stretch at the CR in front of the
  // target line, and goes on behind the line break.
  Destination JumpTo(std::u16string target, std::size_t line) {
    if (target.empty()) return ReadOn(line);
    const std::int32_t found = m_map.Found(target);
    return Lead(std::move(target), found, static_cast<std::size_t>(found) + 1);
  }

  // The line behind `line`, where a jump with no target text goes on.
  Destination ReadOn(std::size_t line) {
    if (line == m_map.LineCount()) return {Destination::Kind::kNoMoreLines, 0, {}};
    m_entry[line + 1] = true;
    return {Destination::Kind::kLine, line + 1, {}};
  }

  // What the line decides, as a step reads it: a pending choice waits for a digit whatever the
  // end word says; the end word cancels a jump; a jump on a flag goes one way or the other.
  void ReadExits(std::size_t line) {
    const engine::LineParts parts = engine::SplitLine(m_map.TextOf(line));
    const engine::CommandEffect commands = engine::ReadCommands(parts.commandPart);
    std::vector<Exit>& exits = m_exits[line];
    if (!parts.choiceList.empty()) {
      for (int digit = 0; digit < kChoiceDigits; ++digit) {
        std::u16string item = engine::ListItem(parts.choiceList, digit);
        if (item.empty()) continue;
        const std::int32_t found = m_map.Found(item);
        const std::size_t pos = static_cast<std::size_t>(found) + 1 + item.size();
        exits.push_back({MapEdge::Kind::kChoice, digit + 1, Lead(std::move(item), found, pos)});
      }
      // Digits that all do nothing leave the reader waiting: the line still decides.
      m_decides[line] = true;
    } else if (commands.ends) {
      exits.push_back({MapEdge::Kind::kEnd, 0, {Destination::Kind::kEnd, line, {}}});
      m_decides[line] = true;
    } else if (parts.HasJump() && parts.jumpFlag >= 0) {
      const unsigned flag = 1u << parts.jumpFlag;
      exits.push_back(
          {MapEdge::Kind::kFlagOn, parts.jumpFlag, JumpTo(engine::JumpTarget(parts, flag), line)});
      exits.push_back(
          {MapEdge::Kind::kFlagOff, parts.jumpFlag, JumpTo(engine::JumpTarget(parts, 0), line)});
      m_decides[line] = true;
    } else if (std::u16string target = engine::JumpTarget(parts, 0); !target.empty()) {
      exits.push_back({MapEdge::Kind::kJump, 0, JumpTo(std::move(target), line)});
      m_decides[line] = true;
    }
    if (m_decides[line] && line < m_map.LineCount()) m_entry[line + 1] = true;
  }

  ScriptMap m_map;
  View m_authorText;
  std::vector<bool> m_entry;                         // a stretch begins at the line
  std::vector<std::vector<std::u16string>> m_names;  // the targets that lead to the line
  std::vector<std::vector<Exit>> m_exits;            // the ways on the line writes
  std::vector<bool> m_decides;                       // the line ends its stretch with them
};

}  // namespace

StoryMap MapStory(std::u16string_view script, std::u16string_view authorText) {
  return Mapper(script, authorText).Run();
}

}  // namespace tessivel
