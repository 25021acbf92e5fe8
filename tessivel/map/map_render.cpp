#include "tessivel/map/map_render.h"

#include <fcntl.h>
#include <graphviz/gvc.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>

#include "tessivel/translation/translation.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TESSIVEL_ADDRESS_SANITIZER 1
#endif
#elif defined(__SANITIZE_ADDRESS__)
#define TESSIVEL_ADDRESS_SANITIZER 1
#endif
#ifdef TESSIVEL_ADDRESS_SANITIZER
#include <sanitizer/common_interface_defs.h>
#endif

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

// The drawing itself, in whichever process calls it.
RenderedMap RenderHere(std::string_view dot, MapFormat format, std::string_view layout) {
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
  // A large map that dot lays out is one long chain: ranked in one pass over the whole graph it
  // takes dot less than half the time (10 000 stretches: 4.0 s against 9.6 s), the same picture
  // where no cluster stands. A small map is drawn as it always was.
  if (engine == "dot" && static_cast<std::size_t>(agnnodes(graph.get())) > kLargestDotLayout)
    agsafeset(graph.get(), const_cast<char*>("newrank"), const_cast<char*>("true"),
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

// A RenderedMap across the pipe: '1' or '0' for ok, the lengths of the error and of the bytes and
// a line feed, then the error and the bytes; an answer of any other length was cut short.
std::string Packed(const RenderedMap& map) {
  return (map.ok ? "1" : "0") + std::to_string(map.error.size()) + ' ' +
         std::to_string(map.bytes.size()) + '\n' + map.error + map.bytes;
}
bool Unpack(const std::string& packed, RenderedMap& map) {
  const std::size_t feed = packed.find('\n');
  if (packed.empty() || feed == std::string::npos) return false;
  std::size_t lengths[2] = {0, 0};
  std::size_t which = 0;
  for (std::size_t i = 1; i < feed; ++i) {
    if (packed[i] == ' ' && which == 0) {
      which = 1;
    } else if (packed[i] >= '0' && packed[i] <= '9' && lengths[which] < packed.size()) {
      lengths[which] = lengths[which] * 10 + static_cast<std::size_t>(packed[i] - '0');
    } else {
      return false;
    }
  }
  if (which != 1 || lengths[0] + lengths[1] != packed.size() - feed - 1) return false;
  map.ok = packed[0] == '1';
  map.error = packed.substr(feed + 1, lengths[0]);
  map.bytes = packed.substr(feed + 1 + lengths[0]);
  return true;
}

// In the child: the faults it meets end it by their signal, as they would end a program of its
// own, not through handlers the parent set up (a fuzzer's, a sanitizer's report); they leave no
// core file in the reader's folder, and nothing it prints reaches the parent's standard error.
[[noreturn]] void BeChild(int output, const std::function<std::string()>& work) {
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  for (const int fault : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP}) {
    std::signal(fault, SIG_DFL);
  }
#ifdef TESSIVEL_ADDRESS_SANITIZER
  __sanitizer_set_death_callback(nullptr);
#endif
  const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (nowhere >= 0) dup2(nowhere, STDERR_FILENO);
  const std::string bytes = work();
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t wrote = write(output, bytes.data() + written, bytes.size() - written);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) _exit(1);
    written += static_cast<std::size_t>(wrote);
  }
  _exit(0);  // not exit: the parent's buffers and exit handlers are the parent's
}

std::string EndingOf(int status) {
  if (WIFSIGNALED(status)) {
    const char* const name = sigabbrev_np(WTERMSIG(status));
    return Fill(Tr("killed by signal {signal}"),
                {{"signal",
                  name != nullptr ? std::string("SIG") + name : std::to_string(WTERMSIG(status))}});
  }
  return Fill(Tr("ended with status {status}"), {{"status", std::to_string(WEXITSTATUS(status))}});
}

// The drawing's child allocates and frees as Graphviz lays the map out and shapes every label's
// text, and then ends: memory handed back to the system on the way would only be faulted in
// again (10 000 stretches: 5.1 s against 5.3 s).
void KeepHeapForTheDrawing() {
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  mallopt(M_TOP_PAD, 64 << 20);
}

}  // namespace

MapShape ShapeOf(const StoryMap& map) {
  const auto isStretch = [&](std::size_t node) {
    const MapNode::Kind kind = map.nodes[node].kind;
    return kind == MapNode::Kind::kBeginning || kind == MapNode::Kind::kStretch;
  };
  MapShape shape;
  for (const MapEdge& edge : map.edges) {
    if (!isStretch(edge.from) || !isStretch(edge.to)) continue;
    ++shape.edges;
    if (edge.to == edge.from + 1) continue;
    ++shape.astray;
    // A stretch's own lines read again reach over it; the nodes stand in line order.
    const std::size_t reach =
        edge.to > edge.from ? edge.to - edge.from - 1 : edge.from - edge.to + 1;
    shape.farthest = std::max(shape.farthest, reach);
  }
  return shape;
}

bool ReadsNearlyStraightOn(const MapShape& shape) {
  return shape.astray * kAstrayShare <= shape.edges && shape.farthest <= kNearReach;
}

std::string_view LayoutFor(const StoryMap& map, MapFormat format) {
  if (map.nodes.size() <= kLargestDotLayout) return "dot";
  return format != MapFormat::kPng && ReadsNearlyStraightOn(ShapeOf(map)) ? "dot" : "sfdp";
}

std::optional<std::string_view> FallbackLayout(std::string_view layout) {
  if (layout == "sfdp") return std::nullopt;
  return "sfdp";
}

ChildResult RunApart(const std::function<std::string()>& work) {
  ChildResult result;
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) {
    result.ending = std::strerror(errno);
    return result;
  }
  const pid_t child = fork();
  if (child < 0) {
    result.ending = std::strerror(errno);
    close(ends[0]);
    close(ends[1]);
    return result;
  }
  if (child == 0) {
    close(ends[0]);
    BeChild(ends[1], work);
  }
  result.started = true;
  close(ends[1]);
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(ends[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    result.bytes.append(buffer, static_cast<std::size_t>(got));
  }
  close(ends[0]);
  int status = 0;
  pid_t waited = 0;
  do {
    waited = waitpid(child, &status, 0);
  } while (waited < 0 && errno == EINTR);
  // With SIGCHLD ignored (a parent may start us so) the child is reaped unseen: what it handed
  // over is then all there is to go by.
  result.finished = waited < 0 || (WIFEXITED(status) && WEXITSTATUS(status) == 0);
  if (!result.finished) {
    result.ending = EndingOf(status);
    result.bytes.clear();
  }
  return result;
}

RenderedMap RenderMap(std::string_view dot, MapFormat format, std::string_view layout) {
  // Made here, the context and the plugin list it reads are the children's from the start, not
  // read again by each of them.
  Context();
  const ChildResult child = RunApart([&] {
    KeepHeapForTheDrawing();
    return Packed(RenderHere(dot, format, layout));
  });
  RenderedMap result;
  if (!child.started) {
    result.error = Fill(Tr("cannot start Graphviz: {cause}"), {{"cause", child.ending}});
  } else if (!child.finished || !Unpack(child.bytes, result)) {
    result = RenderedMap{};
    result.crashed = true;
    result.error = Fill(Tr("Graphviz's {layout} ended without a map: {how}"),
                        {{"layout", std::string(layout)},
                         {"how", child.finished ? Tr("its answer was cut short") : child.ending}});
  }
  return result;
}

}  // namespace tessivel
