#include "tessivel/map/story_map.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>

#include "engine/line_parts.h"
#include "engine/list_item.h"
#include "tessivel/check/reachability.h"
#include "tessivel/check/script_map.h"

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
    m_nodeOfLine.assign(count + 1, 0);
    MakeStretches(reached);
    MakeEdges();
    // A story with no line at all runs off at once.
    if (count == 0) {
      MapNode begin;
      begin.kind = MapNode::Kind::kBeginning;
      m_story.nodes.push_back(std::move(begin));
      m_story.edges.push_back(
          {0, NodeFor({Destination::Kind::kNoMoreLines, 0, {}}, true), MapEdge::Kind::kReadOn, 0});
    }
    PlaceFindings(std::move(reached));
    return std::move(m_story);
  }

 private:
  // The stretches, in line order: one begins at each entry and runs to the line before the next
  // one.
  void MakeStretches(const std::vector<bool>& reached) {
    const std::size_t count = m_map.LineCount();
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
        m_nodeOfLine[last] = m_story.nodes.size();
        node.reached = node.reached || reached[last - 1];
        const engine::LineParts parts = engine::SplitLine(m_map.TextOf(last));
        if (node.shown.empty()) node.shown = parts.display;
        if (parts.HasCommand()) {
          const engine::CommandEffect commands = engine::ReadCommands(parts.commandPart);
          node.flagsOn = (node.flagsOn & ~commands.off) | commands.on;
          node.flagsOff = (node.flagsOff & ~commands.on) | commands.off;
        }
        if (last == count || m_entry[last + 1]) break;
      }
      node.lastLine = last;
      m_story.nodes.push_back(std::move(node));
      line = last + 1;
    }
  }

  // The ways on from each stretch: those its last line writes, or reading on into the next one.
  void MakeEdges() {
    const std::size_t count = m_map.LineCount();
    const std::size_t stretches = m_story.nodes.size();
    for (std::size_t from = 0; from < stretches; ++from) {
      const std::size_t last = m_story.nodes[from].lastLine;
      const bool fromReached = m_story.nodes[from].reached;
      if (m_decides[last]) {
        for (const Exit& exit : m_exits[last]) {
          m_story.edges.push_back({from, NodeFor(exit.to, fromReached), exit.kind, exit.number});
        }
        continue;
      }
      // The stretch ends because the next line begins another one, or the story runs out.
      const Destination next = last == count ? Destination{Destination::Kind::kNoMoreLines, 0, {}}
                                             : Destination{Destination::Kind::kLine, last + 1, {}};
      m_story.edges.push_back({from, NodeFor(next, fromReached), MapEdge::Kind::kReadOn, 0});
    }
  }

  // The node a way on leads to; the ends are made here, each once, where first named.
  std::size_t NodeFor(const Destination& to, bool fromReached) {
    std::size_t index = 0;
    switch (to.kind) {
      case Destination::Kind::kLine:
        return m_nodeOfLine[to.line];
      case Destination::Kind::kEnd: {
        MapNode end;
        end.kind = MapNode::Kind::kEnd;
        end.firstLine = end.lastLine = to.line;
        index = AddEnd(std::move(end));
        break;
      }
      case Destination::Kind::kMissing: {
        auto [at, made] = m_missing.try_emplace(to.target, m_story.nodes.size());
        if (made) {
          MapNode lost;
          lost.kind = MapNode::Kind::kMissing;
          lost.names.push_back(to.target);
          AddEnd(std::move(lost));
        }
        index = at->second;
        break;
      }
      case Destination::Kind::kNoMoreLines:
        if (!m_noMore) {
          MapNode off;
          off.kind = MapNode::Kind::kNoMoreLines;
          m_noMore = AddEnd(std::move(off));
        }
        index = *m_noMore;
        break;
    }
    m_story.nodes[index].reached = m_story.nodes[index].reached || fromReached;
    return index;
  }

  // Adds an end that no reader reaches until a reached stretch leads to it; gives its index.
  std::size_t AddEnd(MapNode end) {
    end.reached = false;
    m_story.nodes.push_back(std::move(end));
    return m_story.nodes.size() - 1;
  }

  // The checker's findings, each on the node of its line or among the unplaced.
  void PlaceFindings(std::vector<bool> reached) {
    CheckStory(m_map, std::move(reached), m_authorText,
               [this](const Finding& finding) { m_story.findings.push_back(finding); });
    for (std::size_t i = 0; i < m_story.findings.size(); ++i) {
      const std::size_t line = m_story.findings[i].line;
      if (line >= 1 && line <= m_map.LineCount()) {
        m_story.nodes[m_nodeOfLine[line]].findings.push_back(i);
      } else {
        m_story.unplaced.push_back(i);
      }
    }
  }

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
  StoryMap m_story;
  std::vector<std::size_t> m_nodeOfLine;            // the stretch that holds the line
  std::map<std::u16string, std::size_t> m_missing;  // the node of each missing target
  std::optional<std::size_t> m_noMore;              // the node where the story runs off
};

}  // namespace

StoryMap MapStory(std::u16string_view script, std::u16string_view authorText) {
  return Mapper(script, authorText).Run();
}

}  // namespace tessivel
