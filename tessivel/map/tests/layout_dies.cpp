// Preloaded into tessivel by its map test (LD_PRELOAD), this stands in for Graphviz's gvLayout:
// the layouts that LAYOUTS_THAT_DIE names (comma-separated) abort, as dot 2.42 does on some
// branching maps, so that what the map command does when a layout dies is tried whatever the
// Graphviz at hand; any other layout is Graphviz's own.
#include <dlfcn.h>
#include <graphviz/gvc.h>

#include <cstdlib>
#include <string_view>

namespace {

bool Dies(std::string_view engine) {
  const char* const named = std::getenv("LAYOUTS_THAT_DIE");
  std::string_view list = named == nullptr ? "" : named;
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    if (list.substr(0, comma) == engine) return true;
    list = comma == std::string_view::npos ? "" : list.substr(comma + 1);
  }
  return false;
}

}  // namespace

extern "C" int gvLayout(GVC_t* context, graph_t* graph, const char* engine) {
  if (Dies(engine)) std::abort();
  using Layout = int (*)(GVC_t*, graph_t*, const char*);
  const auto real = reinterpret_cast<Layout>(dlsym(RTLD_NEXT, "gvLayout"));
  return real == nullptr ? -1 : real(context, graph, engine);
}
