#include "tessivel/map/map_dot.h"

#include <cstddef>
#include <vector>

#include "linebreak/linebreak.h"
#include "terminaltext/terminal_text.h"
#include "tessivel/translation/translation.h"
#include "utf8/utf8.h"

namespace tessivel {
namespace {

// Widths in terminal columns, the measure TerminalSafeFitted and DisplayWidth give.
constexpr int kNameColumns = 32;
constexpr int kShownColumns = 32;
constexpr int kFindingColumns = 56;
constexpr std::size_t kNamesShown = 3;
constexpr std::size_t kFindingsShown = 6;

constexpr std::string_view kGrey = "grey60";
constexpr std::string_view kGreyText = "grey45";
constexpr std::string_view kRed = "red3";
constexpr std::string_view kOrange = "darkorange2";

// A space that may not end a line stands as the no-break space while the lines are cut.
constexpr char16_t kGlue = u'\u00A0';

// Whether XML 1.0 allows `cp` in a document: an SVG holding any other character does not parse.
constexpr bool XmlAllows(char32_t cp) {
  return cp == u'\t' || cp == u'\n' || cp == u'\r' || (cp >= 0x20 && cp <= 0xD7FF) ||
         (cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF);
}

// `text` inside a DOT string, to be drawn as written. A backslash would start one of Graphviz's
// escapes (\N is the node's name) and a quote would end the string; Graphviz reads an entity in
// a label as the character it names (`&lt;` drawn as `<`, `&#1;` as a control character no SVG
// may hold), so `&` goes in as `&amp;`. A character that XML does not allow (the C0 controls but
// tab, line feed and carriage return; U+FFFE and U+FFFF) is drawn as U+FFFD, as a malformed
// byte is.
std::string Escaped(std::string_view text) {
  const std::u16string units = utf8::Utf16Of(text);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < units.size();) {
    const char32_t cp = utf8::NextCodePoint(units, i);
    if (cp == u'\\' || cp == u'"') {
      out += '\\';
      out += static_cast<char>(cp);
    } else if (cp == u'&') {
      out += "&amp;";
    } else {
      utf8::AppendUtf8(XmlAllows(cp) ? cp : U'\uFFFD', out);
    }
  }
  return out;
}

std::string Quoted(std::u16string_view text, int columns) {
  // The first '"' as a char: "\"" + a temporary makes GCC 12 warn (-Wrestrict, bug 105329) at -O3.
  return '"' + terminaltext::TerminalSafeFitted(text, columns) + "\"";
}

// `text` cut into lines of at most `columns` columns where a line may end, as a book's lines end
// (ICU's line breaking with the Japanese rules): never in front of 。 or a closing bracket, never
// inside a number, and a number stays with the word behind it ("60 桁", "line 3" aside).
std::vector<std::string> Wrapped(std::string_view utf8, int columns) {
  std::u16string text = utf8::Utf16Of(utf8);
  // A space behind a digit holds the number to its unit: no break there.
  std::vector<std::size_t> glued;
  for (std::size_t i = 1; i + 1 < text.size(); ++i) {
    if (text[i] == u' ' && text[i - 1] >= u'0' && text[i - 1] <= u'9' && text[i + 1] != u' ') {
      text[i] = kGlue;
      glued.push_back(i);
    }
  }
  std::vector<std::size_t> ends = linebreak::WrapToColumns(text, columns);
  ends.push_back(text.size());
  for (const std::size_t at : glued) text[at] = u' ';
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (const std::size_t end : ends) {
    std::u16string_view line = std::u16string_view(text).substr(start, end - start);
    while (!line.empty() && line.back() == u' ') line.remove_suffix(1);
    lines.push_back(utf8::Utf8Of(line));
    start = end;
  }
  return lines;
}

// "A on, B off": the flags a stretch leaves switched.
std::string FlagsOf(const MapNode& node) {
  std::string text;
  for (int flag = 0; flag < 5; ++flag) {
    const unsigned bit = 1u << flag;
    if (((node.flagsOn | node.flagsOff) & bit) == 0) continue;
    const std::string item = Fill((node.flagsOn & bit) != 0 ? Tr("{flag} on") : Tr("{flag} off"),
                                  {{"flag", std::string(1, static_cast<char>('A' + flag))}});
    text = text.empty() ? item : Fill(Tr("{list}, {item}"), {{"list", text}, {"item", item}});
  }
  return text;
}

std::string LinesOf(const MapNode& node) {
  const std::string first = std::to_string(node.firstLine);
  if (node.firstLine == node.lastLine) return Fill(Tr("line {line}"), {{"line", first}});
  return Fill(Tr("lines {first} to {last}"),
              {{"first", first}, {"last", std::to_string(node.lastLine)}});
}

// The label's lines, each ended as DOT ends a centred (\n) or a left-aligned (\l) line.
std::string LabelOf(const StoryMap& map, const MapNode& node) {
  std::string label;
  const auto centred = [&label](std::string_view line) { label += Escaped(line) + "\\n"; };
  switch (node.kind) {
    case MapNode::Kind::kBeginning:
      centred(Tr("beginning"));
      break;
    case MapNode::Kind::kStretch:
      break;
    case MapNode::Kind::kEnd:
      centred("END");
      centred(LinesOf(node));
      break;
    case MapNode::Kind::kMissing:
      centred(Quoted(node.names.front(), kNameColumns));
      centred(Tr("begins no line"));
      break;
    case MapNode::Kind::kNoMoreLines:
      centred(Tr("no more lines"));
      break;
  }
  if (node.kind == MapNode::Kind::kBeginning || node.kind == MapNode::Kind::kStretch) {
    for (std::size_t i = 0; i < node.names.size() && i < kNamesShown; ++i) {
      centred(terminaltext::TerminalSafeFitted(node.names[i], kNameColumns));
    }
    if (node.names.size() > kNamesShown) {
      centred(Fill(Tr("and {count} more targets"),
                   {{"count", std::to_string(node.names.size() - kNamesShown)}}));
    }
    if (node.firstLine != 0) centred(LinesOf(node));
    if (const std::string flags = FlagsOf(node); !flags.empty()) centred(flags);
    if (!node.shown.empty()) centred(Quoted(node.shown, kShownColumns));
  }
  for (std::size_t i = 0; i < node.findings.size() && i < kFindingsShown; ++i) {
    const Finding& finding = map.findings[node.findings[i]];
    for (const std::string& line : Wrapped(FindingText(finding), kFindingColumns)) {
      label += Escaped(line) + "\\l";
    }
  }
  if (node.findings.size() > kFindingsShown) {
    label += Escaped(Fill(Tr("and {count} more findings"),
                          {{"count", std::to_string(node.findings.size() - kFindingsShown)}})) +
             "\\l";
  }
  return label;
}

std::string AttributesOf(const StoryMap& map, const MapNode& node) {
  std::string out = "label=\"" + LabelOf(map, node) + "\"";
  const bool end = node.kind == MapNode::Kind::kEnd || node.kind == MapNode::Kind::kMissing ||
                   node.kind == MapNode::Kind::kNoMoreLines;
  if (end) out += ", shape=octagon, style=bold";  // not the rounded boxes' style
  if (node.kind == MapNode::Kind::kBeginning) out += ", style=\"rounded,bold\"";
  if (!node.reached) {
    out += ", color=" + std::string(kGrey) + ", fontcolor=" + std::string(kGreyText);
    return out;
  }
  bool error = false;
  for (const std::size_t index : node.findings) {
    error = error || map.findings[index].severity == Severity::kError;
  }
  if (end) {
    out += ", color=" + std::string(kRed) + ", fontcolor=" + std::string(kRed);
  } else if (!node.findings.empty()) {
    out += ", color=" + std::string(error ? kRed : kOrange) + ", penwidth=2";
  }
  return out;
}

std::string EdgeAttributes(const MapEdge& edge, bool fromReached) {
  std::vector<std::string> attributes;
  switch (edge.kind) {
    case MapEdge::Kind::kJump:
    case MapEdge::Kind::kEnd:
      break;
    case MapEdge::Kind::kChoice:
      attributes.push_back("label=\"" + std::to_string(edge.number) + "\"");
      break;
    case MapEdge::Kind::kFlagOn:
    case MapEdge::Kind::kFlagOff: {
      const std::string flag(1, static_cast<char>('A' + edge.number));
      const char* const state =
          edge.kind == MapEdge::Kind::kFlagOn ? Tr("{flag} on") : Tr("{flag} off");
      attributes.push_back("label=\"" + Escaped(Fill(state, {{"flag", flag}})) + "\"");
      break;
    }
    case MapEdge::Kind::kReadOn:
      attributes.emplace_back("style=dashed");
      break;
  }
  if (!fromReached) {
    attributes.push_back("color=" + std::string(kGrey));
    attributes.push_back("fontcolor=" + std::string(kGreyText));
  }
  std::string out;
  for (const std::string& attribute : attributes) out += (out.empty() ? " [" : ", ") + attribute;
  return out.empty() ? out : out + "]";
}

}  // namespace

std::string MapDot(const StoryMap& map, std::string_view title) {
  std::string graphLabel = Escaped(terminaltext::TerminalSafeBytes(title)) + "\\n";
  for (const std::size_t index : map.unplaced) {
    const Finding& finding = map.findings[index];
    // Behind the last line: no column to name.
    graphLabel += Escaped(std::to_string(finding.line) + ": " +
                          std::string(SeverityWord(finding.severity)) + ": " + finding.message) +
                  "\\n";
  }
  std::string dot =
      "digraph story {\n"
      "  graph [label=\"" +
      graphLabel +
      "\", labelloc=t, fontname=\"sans-serif\", fontsize=12];\n"
      "  node [shape=box, style=rounded, fontname=\"sans-serif\", fontsize=10];\n"
      "  edge [fontname=\"sans-serif\", fontsize=10];\n";
  const auto node = [&](std::size_t index, std::string_view indent) {
    dot += std::string(indent) + "n" + std::to_string(index) + " [" +
           AttributesOf(map, map.nodes[index]) + "];\n";
  };
  bool anyUnreached = false;
  for (std::size_t i = 0; i < map.nodes.size(); ++i) {
    if (map.nodes[i].reached) {
      node(i, "  ");
    } else {
      anyUnreached = true;
    }
  }
  if (anyUnreached) {
    dot +=
        "  subgraph cluster_never_shown {\n"
        "    graph [label=\"" +
        Escaped(Tr("never shown")) +
        "\", style=filled, fillcolor=grey95, color=grey70, fontcolor=grey45];\n";
    for (std::size_t i = 0; i < map.nodes.size(); ++i) {
      if (!map.nodes[i].reached) node(i, "    ");
    }
    dot += "  }\n";
  }
  for (const MapEdge& edge : map.edges) {
    dot += "  n" + std::to_string(edge.from) + " -> n" + std::to_string(edge.to) +
           EdgeAttributes(edge, map.nodes[edge.from].reached) + ";\n";
  }
  dot += "}\n";
  return dot;
}

}  // namespace tessivel
