#include "tessivel/map/map_render.h"

#include <graphviz/gvc.h>

#include <memory>

#include "tessivel/translation/translation.h"

namespace tessivel {
namespace {

// Graphviz reports through one process-wide hook; what it says while one map is drawn is kept
// here and handed back instead of going to standard error.
std::string* g_messages = nullptr;

int KeepMessage(char* message) {
  if (g_messages != nullptr && message != nullptr) *g_messages += message;
  return 0;
}

// One Graphviz context for the process, made at the first picture and kept: Graphviz 2.42's
// text layout keeps font names of a freed context, and a second context then reads freed memory.
GVC_t* Context() {
  static GVC_t* const context = gvContext();
  return context;
}
struct GraphClose {
  void operator()(Agraph_t* graph) const { agclose(graph); }
};

}  // namespace

std::string_view LayoutFor(std::size_t nodes) {
  return nodes <= kLargestDotLayout ? "dot" : "sfdp";
}

RenderedMap RenderMap(std::string_view dot, MapFormat format, std::string_view layout) {
  RenderedMap result;
  g_messages = &result.error;
  const agusererrf previous = agseterrf(KeepMessage);
  const auto finish = [&]() -> RenderedMap& {
    agseterrf(previous);
    g_messages = nullptr;
    while (!result.error.empty() && result.error.back() == '\n') result.error.pop_back();
    return result;
  };
  GVC_t* const context = Context();
  const std::string text(dot);  // agmemread wants a terminated string
  const std::unique_ptr<Agraph_t, GraphClose> graph(agmemread(text.c_str()));
  if (context == nullptr || !graph) {
    if (result.error.empty()) result.error = Tr("Graphviz could not read the map");
    return finish();
  }
  const std::string engine(layout);
  // The force-directed layouts would otherwise lay nodes over each other.
  if (engine != "dot")
    agsafeset(graph.get(), const_cast<char*>("overlap"), const_cast<char*>("prism"),
              const_cast<char*>(""));
  if (gvLayout(context, graph.get(), engine.c_str()) != 0) {
    if (result.error.empty()) {
      result.error =
          Fill(Tr("Graphviz could not lay out the map with {layout}"), {{"layout", engine}});
    }
    return finish();
  }
  char* data = nullptr;
  unsigned int length = 0;
  const char* const device = format == MapFormat::kPng ? "png" : "svg";
  const int rendered = gvRenderData(context, graph.get(), device, &data, &length);
  if (rendered == 0 && data != nullptr) {
    result.bytes.assign(data, length);
    result.ok = true;
    result.error.clear();  // warnings of a map that was drawn are not failures
  } else if (result.error.empty()) {
    result.error = Fill(Tr("Graphviz could not render the map as {format}"), {{"format", device}});
  }
  gvFreeRenderData(data);
  gvFreeLayout(context, graph.get());
  return finish();
}

}  // namespace tessivel
